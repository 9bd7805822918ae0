/*
 * Finds the long-lived managers among the root's children when it awakes, keeps the root across
 * scene loads and publishes both through GameContext. Awake fills the Refs first and
 * RegisterManagers then passes them on, so the lookups must stay ahead of it. A theme is built
 * later, through the callbacks given to GameContext, and each build registers the background
 * controller anew. OnDestroy takes back the static pointer and the root.
 */
#include "root/Persistent.h"

#include "audio/AudioController.h"
#include "core/GameContext.h"
#include "engine/core/Platform.h"
#include "level/ContentReader.h"
#include "meta/components/ProfileComponent.h"
#include "meta/components/ShopManagerComponent.h"
#include "root/GameManager.h"
#include "songs/AudioManager.h"
#include "stage/background/BackgroundController.h"
#include "stage/background/ResourcesManager.h"
#include "stage/player/InputHandler.h"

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
    InputHandler = GetComponentInChildren<Ravlune::System::InputHandler>(true);
    BackgroundController = GetComponentInChildren<::BackgroundController>(true);
    ResourcesManager = GetComponentInChildren<::ResourcesManager>(true);
    RegisterManagers();
}

void Persistent::RegisterManagers() {
    // GameManager goes in as the owner of the state and is not in the list below.
    GameContext::SetStateOwner(GameManager.Get());
    for (engine::Component* c : std::initializer_list<engine::Component*>{
             AudioManager.Get(), AudioController.Get(), Profile.Get(), ShopManager.Get(), ContentReader.Get(),
             InputHandler.Get(), BackgroundController.Get(), ResourcesManager.Get()})
        GameContext::Register(c);
    // The callbacks can be called long after this method returns, so they hold a Ref and test it
    // instead of capturing this.
    engine::Ref<Persistent> self(this);
    GameContext::SetRoot(
        {.root = engine::Ref<engine::GameObject>(gameObject()),
         .theme = [self]() -> engine::GameObject* { return self ? self->GameTheme.Get() : nullptr; },
         .buildTheme =
             [self](const engine::Prefab& p) {
                 if (self) self->BuildTheme(p);
             }});
}

void Persistent::OnDestroy() {
    // With two roots the later Awake wins: if A awakes and then B, destroying A leaves Instance at
    // B.
    if (Instance == this) Instance = nullptr;
    GameContext::ClearRoot(gameObject());
}

void Persistent::BuildTheme(const engine::Prefab& resource) {
    // The old theme goes at once, before the copy is made, so that the search below cannot return
    // its background controller.
    if (GameTheme) engine::World::DestroyImmediate(GameTheme.Get());
    engine::GameObject* theme =
        engine::World::Instantiate(resource, std::nullopt, std::nullopt, &transform());
    GameTheme = theme;
    BackgroundController = engine::World::FindObjectOfType<::BackgroundController>();
    GameContext::Register(BackgroundController.Get());
}

::GameManager* Persistent::Game() { return Instance ? Instance->GameManager.Get() : nullptr; }

}  // namespace Ravlune::System
