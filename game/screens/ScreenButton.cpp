/*
 * Turns a click into one step of the run's flow, chosen by the action field. Awake hooks Run to
 * the UIButton on the same object, and Run changes the game state and the scenes itself or leaves
 * the start of a song to SongLauncher. Without a game state the state changes are skipped, and
 * Revive and Replay load "InGame".
 */
#include "screens/ScreenButton.h"

#include <array>

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/graphics/UI.h"
#include "gameplay/GameplayController.h"
#include "meta/components/ProfileComponent.h"
#include "screens/SongLauncher.h"

ENGINE_REGISTER_COMPONENT(ScreenButton)

namespace {
// The numbers are the enumerators' values, which count from 0 in declaration order: reordering
// Action means renumbering here.
constexpr std::array<std::pair<std::string_view, int>, 5> kActions = {
    {{"PlaySong", 0}, {"Revive", 1}, {"DeclineRevive", 2}, {"Replay", 3}, {"BackToMenu", 4}}};
}
std::span<const std::pair<std::string_view, int>> engine::EnumNames<ScreenButton::Action>::Get() {
    return kActions;
}

void ScreenButton::Awake() {
    engine::Ref<ScreenButton> self(this);
    if (auto* b = GetComponent<engine::UIButton>())
        b->onClick = [self] {
            if (self) self->Run();
        };
}

void ScreenButton::Run() {
    GameState* gm = GameContext::State();
    switch (action) {
        case Action::PlaySong: {
            auto* profile = Ravlune::Components::Profile::Current();
            std::string id = profile ? profile->CurrentBGM : "";
            SongLauncher::Start(id, engine::Resources::Root() + "/../content", [](std::string e) {
                engine::log::Error("The song could not be started: " + e);
            });
            break;
        }
        case Action::Revive:
            // Set before the load is asked for, so the scene finds it when it starts; Replay calls
            // ResetReviveData at this point instead.
            if (gm) gm->IsRevived = true;
            engine::SceneManager::LoadSceneAsync(gm && gm->CustomLevel ? gm->CustomSongSceneName : "InGame");
            break;
        case Action::DeclineRevive:
            engine::SceneManager::UnloadSceneAsync("Revive");
            // The controller is looked up at the click; when none is found, only the revive scene
            // is closed.
            if (auto* c = engine::World::FindObjectOfType<GameplayController>()) c->OnGameOver();
            break;
        case Action::Replay:
            if (gm) gm->ResetReviveData();
            engine::SceneManager::LoadSceneAsync(gm && gm->CustomLevel ? gm->CustomSongSceneName : "InGame");
            break;
        case Action::BackToMenu:
            if (gm) gm->BackToMenu();
            break;
    }
}
