/*
 * Finds the music and effects players among its children on waking, and lets other code reach them
 * through static getters that look the controller up in GameContext.
 */
#include "audio/AudioController.h"

#include "core/GameContext.h"

ENGINE_REGISTER_COMPONENT(AudioController)

void AudioController::Awake() {
    Music = GetComponentInChildren<MusicController>(true);
    Sfx = GetComponentInChildren<SfxController>(true);
}

MusicController* AudioController::CurrentMusic() {
    auto* audio = GameContext::Get<AudioController>();
    return audio ? audio->Music.Get() : nullptr;
}

SfxController* AudioController::CurrentSfx() {
    auto* audio = GameContext::Get<AudioController>();
    return audio ? audio->Sfx.Get() : nullptr;
}
