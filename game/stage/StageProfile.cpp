#include "stage/StageProfile.h"

#include "meta/shop/ShopDefaults.h"
#include "meta/shop/ShopManager.h"
#include "meta/shop/StarterCatalogue.h"
#if __has_include("meta/components/ProfileComponent.h")
#include "meta/components/ProfileComponent.h"
#define RAVLUNE_STAGE_HAS_PROFILE 1
#endif

bool StageFirstTime() {
#ifdef RAVLUNE_STAGE_HAS_PROFILE
    if (auto* p = Ravlune::Components::Profile::Current()) return p->IsFirstTime;
#endif
    return false;
}

std::string StageCurrentSkin() {
#ifdef RAVLUNE_STAGE_HAS_PROFILE
    if (auto* p = Ravlune::Components::Profile::Current(); p && !p->ShopStorage.CurrentSkin.empty())
        return p->ShopStorage.CurrentSkin;
#endif
    return std::string(DEFAULT_SKIN_ID);
}

std::string StageCurrentTheme() {
#ifdef RAVLUNE_STAGE_HAS_PROFILE
    if (auto* p = Ravlune::Components::Profile::Current(); p && !p->ShopStorage.CurrentTheme.empty())
        return p->ShopStorage.CurrentTheme;
#endif
    return std::string(DEFAULT_THEME_ID);
}

std::string CatalogueTemplate(const std::string& id) {
    // The shipped catalogue; built once and kept for the run.
    static ShopManager* shop = [] {
        auto* s = new ShopManager();
        LoadStarterCatalogue(*s);
        s->Awake();
        return s;
    }();
    const Skin* item = shop->GetSkinByID(id);
    return item ? item->Template : std::string();
}
