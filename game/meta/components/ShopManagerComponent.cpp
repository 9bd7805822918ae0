/*
 * Mounts the plain shop catalogue as an engine component. Awake makes sure there are items before
 * the base class's Awake runs, and Start launches a coroutine that takes the owned skin IDs from
 * the profile and marks those items.
 */
#include "meta/components/ShopManagerComponent.h"

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "meta/components/EngineLogger.h"
#include "meta/components/ProfileComponent.h"
#include "meta/shop/CatalogueFile.h"

namespace Ravlune::Components {

ENGINE_REGISTER_COMPONENT(ShopManager)

ShopManager::ShopManager() : ::ShopManager(EngineLogger()) {}

void ShopManager::DeclareFields(engine::FieldList<ShopManager>& f) {
    f.Add("skins", &::ShopManager::skins).Add("themes", &::ShopManager::themes);
}

void ShopManager::Awake() {
    std::string error;
    // The file is read only when both lists are empty: a scene with skins but no themes keeps it
    // that way. A failed read is logged and Awake still carries on.
    if (skins.empty() && themes.empty() && !LoadShippedCatalogue(*this, &error))
        engine::log::Error("[shop manager] The catalogue could not be read: " + error);
    ::ShopManager::Awake();
}

void ShopManager::Start() { StartCoroutine(MarkOwnedAtEndOfFrame()); }

engine::Routine ShopManager::MarkOwnedAtEndOfFrame() {
    co_await engine::WaitForEndOfFrame();
    if (Profile* profile = Profile::Current())
        MarkOwnedItems(profile->ShopStorage.UnlockedSkinIDs);
    else
        engine::log::Warning("[shop manager] No profile: owned items are not marked");
}

ShopManager* ShopManager::Current() { return GameContext::Get<ShopManager>(); }

}  // namespace Ravlune::Components
