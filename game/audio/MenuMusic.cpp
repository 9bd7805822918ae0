/*
 * Turns the loading of a menu scene into a song start, by way of a scene-loaded callback and a
 * coroutine that waits for the frame to end.
 */
#include "audio/MenuMusic.h"

#include "audio/AudioController.h"
#include "core/GameContext.h"
#include "engine/core/Scene.h"

ENGINE_REGISTER_COMPONENT(MenuMusic)

void MenuMusic::Awake() {
    // A second Awake would otherwise subscribe again, and each menu load would start the song
    // twice.
    if (subscribed_) return;
    subscribed_ = true;
    engine::SceneManager::SubscribeSceneLoaded(engine::Ref<engine::Component>(this),
                                               [this](engine::Scene scene, engine::LoadSceneMode mode) {
                                                   if (mode != engine::LoadSceneMode::Single) return;
                                                   if (!Ravlune::IsMenuScene(scene.name())) return;
                                                   if (GameState* game = GameContext::State())
                                                       game->ResetReviveData();
                                                   StartCoroutine(PlayAtEndOfFrame());
                                               });
}

engine::Routine MenuMusic::PlayAtEndOfFrame() {
    co_await engine::WaitForEndOfFrame();
    // The player is looked up after the wait, so a controller that has gone by then is skipped.
    if (MusicController* music = AudioController::CurrentMusic()) music->PlaySong(0, true);
}
