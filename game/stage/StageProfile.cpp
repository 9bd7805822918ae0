/*
 * Answers the stage's questions about the player and the shop catalogue from the live components
 * when they exist, and from fallbacks otherwise. The profile getters return a fixed value when
 * there is no current profile or no stored choice, and CatalogueTemplate turns to the shipped
 * catalogue. Access to the live components is compiled in only if the profile header is found, so
 * the stage also builds without it.
 */
#include "stage/StageProfile.h"

#include "engine/core/Log.h"
#include "meta/shop/CatalogueFile.h"
#include "meta/shop/ShopDefaults.h"
#include "meta/shop/ShopManager.h"
#if __has_include("meta/components/ProfileComponent.h")
#include "meta/components/ProfileComponent.h"
#include "meta/components/ShopManagerComponent.h"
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
#ifdef RAVLUNE_STAGE_HAS_PROFILE
    // The root's catalogue is the one the shop sells from.
    if (auto* live = Ravlune::Components::ShopManager::Current()) {
        // A live catalogue's answer is final: an id it lacks gives an empty string, without a look
        // at the shipped one.
        const Skin* item = live->GetSkinByID(id);
        return item ? item->Template : std::string();
    }
#endif
    // No root (a viewer, a stage on its own): the shipped catalogue, read once and kept for the run.
    static ShopManager* shop = [] {
        auto* s = new ShopManager();
        std::string error;
        // A failed load is logged once and the shop is kept, so later calls do not try again.
        if (!LoadShippedCatalogue(*s, &error)) engine::log::Error("[shop manager] " + error);
        s->Awake();
        return s;
    }();
    const Skin* item = shop->GetSkinByID(id);
    return item ? item->Template : std::string();
}
