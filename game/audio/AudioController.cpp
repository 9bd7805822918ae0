#include "audio/AudioController.h"

#include "core/Persistent.h"

ENGINE_REGISTER_COMPONENT(AudioController)

void AudioController::Awake() {
    Music = GetComponentInChildren<MusicController>(true);
    Sfx = GetComponentInChildren<SfxController>(true);
}

MusicController* AudioController::CurrentMusic() {
    if (!Persistent::Instance || !Persistent::Instance->AudioController) return nullptr;
    return Persistent::Instance->AudioController->Music.Get();
}

SfxController* AudioController::CurrentSfx() {
    if (!Persistent::Instance || !Persistent::Instance->AudioController) return nullptr;
    return Persistent::Instance->AudioController->Sfx.Get();
}
