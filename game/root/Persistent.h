#pragma once
// The persistent root: created in the first scene, kept across every scene change, and the owner
// of the long-lived managers, which are its children. It sits in the top room and knows every room
// below; the rooms reach what it owns through GameContext.
#include "engine/core/Prefab.h"
#include "engine/core/World.h"

class GameManager;
class AudioManager;
class ContentReader;
class FeatureManager;
class AudioController;
class BackgroundController;
class ResourcesManager;
namespace Ravlune::Components {
class Profile;
class ShopManager;
}  // namespace Ravlune::Components

namespace Ravlune::System {

class InputHandler;

class Persistent : public engine::Component {
    ENGINE_COMPONENT(Persistent)
public:
    static inline Persistent* Instance = nullptr;

    engine::Ref<::GameManager> GameManager;
    engine::Ref<::AudioManager> AudioManager;
    engine::Ref<::ContentReader> ContentReader;
    engine::Ref<::AudioController> AudioController;
    engine::Ref<Ravlune::Components::Profile> Profile;
    engine::Ref<Ravlune::Components::ShopManager> ShopManager;
    engine::Ref<engine::GameObject> GameTheme;
    engine::Ref<Ravlune::System::InputHandler> InputHandler;
    engine::Ref<::BackgroundController> BackgroundController;
    engine::Ref<::ResourcesManager> ResourcesManager;
    // Progression-gated features: the slot exists and is never filled.
    engine::Ref<::FeatureManager> FeatureManager;

    void Awake() override;
    void OnDestroy() override;
    // Replaces the theme object under the root by a copy of `resource`.
    void BuildTheme(const engine::Prefab& resource);

    // The root's GameManager; null before the root exists.
    static ::GameManager* Game();

private:
    // Hands the managers to GameContext, where every room reaches them.
    void RegisterManagers();
};

}  // namespace Ravlune::System

using Ravlune::System::Persistent;
