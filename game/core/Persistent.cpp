/*
 * Sets up the object that outlives scene changes and gathers references to the managers beneath
 * it. Awake publishes it as Instance, and the static accessors read through that, giving null
 * while it is unset. BuildTheme swaps the theme and renews the background reference with it.
 */
#include "core/Persistent.h"

#include "audio/AudioController.h"
#include "core/GameManager.h"
#include "engine/core/Platform.h"
#include "level/ContentReader.h"
#include "meta/components/ProfileComponent.h"
#include "meta/components/ShopManagerComponent.h"
#include "songs/AudioManager.h"
#include "stage/background/BackgroundController.h"
#include "stage/background/ResourcesManager.h"
#include "stage/player/InputHandler.h"

namespace Ravlune::System {

ENGINE_REGISTER_COMPONENT(Persistent)

void Persistent::Awake() {
    // If a second one wakes, it takes over, and the accessors read from it.
    Instance = this;
    engine::World::DontDestroyOnLoad(gameObject());
    engine::Platform::SetTargetFrameRate(60);
    // The leading :: is needed because the member of the same name hides the type.
    GameManager = GetComponentInChildren<::GameManager>(true);
    AudioManager = GetComponentInChildren<::AudioManager>(true);
    AudioController = GetComponentInChildren<::AudioController>(true);
    Profile = GetComponentInChildren<Ravlune::Components::Profile>(true);
    ShopManager = GetComponentInChildren<Ravlune::Components::ShopManager>(true);
    ContentReader = GetComponentInChildren<::ContentReader>(true);
    GameTheme = nullptr;
    InputHandler = GetComponentInChildren<Ravlune::System::InputHandler>(true);
    BackgroundController = GetComponentInChildren<::BackgroundController>(true);
    ResourcesManager = GetComponentInChildren<::ResourcesManager>(true);
}

void Persistent::OnDestroy() {
    // An older instance that goes away must not clear the pointer to a newer one.
    if (Instance == this) Instance = nullptr;
}

void Persistent::BuildTheme(const engine::Prefab& resource) {
    // The old theme has to go at once: if it lingered until the end of the frame, the search below
    // could return its BackgroundController.
    if (GameTheme) engine::World::DestroyImmediate(GameTheme.Get());
    // Created under this object's transform, so the theme persists across scene loads along with
    // it.
    engine::GameObject* theme =
        engine::World::Instantiate(resource, std::nullopt, std::nullopt, &transform());
    GameTheme = theme;
    BackgroundController = engine::World::FindObjectOfType<::BackgroundController>();
}

::GameManager* Persistent::Game() { return Instance ? Instance->GameManager.Get() : nullptr; }
::AudioManager* Persistent::Catalogue() { return Instance ? Instance->AudioManager.Get() : nullptr; }
Ravlune::System::InputHandler* Persistent::Input() {
    return Instance ? Instance->InputHandler.Get() : nullptr;
}
::BackgroundController* Persistent::Background() {
    return Instance ? Instance->BackgroundController.Get() : nullptr;
}
::ResourcesManager* Persistent::Shapes() { return Instance ? Instance->ResourcesManager.Get() : nullptr; }

}  // namespace Ravlune::System
