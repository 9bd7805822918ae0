/*
 * Resolves an effect id to a clip through the catalogue and plays it as a one-shot on the engine's
 * audio device, at once or from a coroutine.
 */
#include "audio/SfxController.h"

#include "core/GameContext.h"
#include "engine/audio/AudioSystem.h"
#include "engine/loop/Engine.h"
#include "songs/AudioManager.h"

ENGINE_REGISTER_COMPONENT(SfxController)

void SfxController::DeclareFields(engine::FieldList<SfxController>& f) {
    f.Add("volume", &SfxController::volume);
}

void SfxController::Play(const std::string& id) {
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    engine::audio::ClipPtr clip = catalogue ? catalogue->GetSfx(id) : nullptr;
    engine::audio::AudioSystem* device = engine::Engine::Audio();
    if (!clip || !device) return;
    device->PlayOneShot(clip, volume);
}

void SfxController::PlayDelay(const std::string& id, float time) { StartCoroutine(PlayAfter(id, time)); }

// The id is taken by value because the coroutine outlives the caller's string while it waits.
engine::Routine SfxController::PlayAfter(std::string id, float time) {
    co_await engine::WaitForSeconds(time);
    Play(id);
}
