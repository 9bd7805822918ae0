#include "core/Persistent.h"

#include "audio/AudioController.h"
#include "core/GameManager.h"
#include "engine/core/Platform.h"
#include "level/ContentReader.h"
#include "meta/components/ProfileComponent.h"
#include "meta/components/ShopManagerComponent.h"
#include "songs/AudioManager.h"

namespace Ravlune::System {

ENGINE_REGISTER_COMPONENT(Persistent)

void Persistent::Awake() {
    Instance = this;
    engine::World::DontDestroyOnLoad(gameObject());
    engine::Platform::SetTargetFrameRate(60);
    GameManager = GetComponentInChildren<::GameManager>(true);
    AudioManager = GetComponentInChildren<::AudioManager>(true);
    AudioController = GetComponentInChildren<::AudioController>(true);
    Profile = GetComponentInChildren<Ravlune::Components::Profile>(true);
    ShopManager = GetComponentInChildren<Ravlune::Components::ShopManager>(true);
    ContentReader = GetComponentInChildren<::ContentReader>(true);
    GameTheme = nullptr;
}

void Persistent::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void Persistent::BuildTheme(const engine::Prefab& resource) {
    if (GameTheme) engine::World::DestroyImmediate(GameTheme.Get());
    engine::GameObject* theme = engine::World::Instantiate(resource, std::nullopt, std::nullopt, &transform());
    GameTheme = theme;
}

::GameManager* Persistent::Game() { return Instance ? Instance->GameManager.Get() : nullptr; }
::AudioManager* Persistent::Catalogue() { return Instance ? Instance->AudioManager.Get() : nullptr; }

}  // namespace Ravlune::System
