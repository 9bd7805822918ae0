#include "stage/StageProfile.h"

#include "meta/shop/ShopDefaults.h"
#if __has_include("meta/components/ProfileComponent.h")
#include "meta/components/ProfileComponent.h"
#define RAVLUNE_STAGE_HAS_PROFILE 1
#endif

bool StageFirstTime() {
    if (StageProfileOverride::firstTime) return *StageProfileOverride::firstTime;
#ifdef RAVLUNE_STAGE_HAS_PROFILE
    if (auto* p = Ravlune::Components::Profile::Current()) return p->IsFirstTime;
#endif
    return false;
}

std::string StageCurrentSkin() {
    if (StageProfileOverride::skin) return *StageProfileOverride::skin;
#ifdef RAVLUNE_STAGE_HAS_PROFILE
    if (auto* p = Ravlune::Components::Profile::Current(); p && !p->ShopStorage.CurrentSkin.empty())
        return p->ShopStorage.CurrentSkin;
#endif
    return std::string(DEFAULT_SKIN_ID);
}
