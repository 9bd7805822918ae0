#include "audio/MusicController.h"

#include <cmath>

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "songs/AudioManager.h"

ENGINE_REGISTER_COMPONENT(MusicController)

void MusicController::Awake() {
    device_ = engine::Engine::Audio();
    if (device_) audioSource = device_->CreateSource();
    if (device_ && !audioSource.IsValid()) engine::log::Error("No audio source is free for the music");
    OnOff();  // whichever of the settings and the channel comes first, the volume ends right
}

void MusicController::OnDestroy() {
    if (auto* d = Device()) d->DestroySource(audioSource);
    audioSource = {};
}

engine::audio::AudioSystem* MusicController::Device() const {
    // The engine makes a new device when it restarts; a source of the old one means nothing there.
    return device_ && device_ == engine::Engine::Audio() ? device_ : nullptr;
}

void MusicController::PlaySong(float delay, bool loop) {
    Stop();
    auto* d = Device();
    if (!d) return;
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    engine::audio::ClipPtr clip = catalogue ? catalogue->Song : nullptr;
    if (!clip) engine::log::Warning("No song is loaded; the music stays silent");
    d->SetClip(audioSource, clip);
    d->SetLoop(audioSource, loop);
    GameState* game = GameContext::State();
    double from = game ? game->SongPosition : 0.0;
    float speed = GameContext::Run().SpeedScale;
    if (!(speed > 0)) speed = 1;  // a lead-in divided by nothing would never end
    d->SetPitch(audioSource, speed);
    double lead = static_cast<double>(delay) / speed;
    std::int64_t start = d->ClockFrames() + static_cast<std::int64_t>(std::llround(lead * d->SampleRate()));
    d->PlayScheduled(audioSource, start, from);
    if (clip)
        engine::log::Info("Music: " + clip->name + " from " + std::to_string(from) + " s at pitch " +
                          std::to_string(speed) + (loop ? ", looped" : ""));
}

void MusicController::Stop() {
    auto* d = Device();
    if (!d) return;
    d->Stop(audioSource);
    // A stopped song that is no longer the catalogue's (the menu's, once a level's song has been
    // loaded) is let go rather than kept decoded under the new one; PlaySong sets the clip anew.
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    if (catalogue && d->Clip(audioSource) && d->Clip(audioSource) != catalogue->Song)
        d->SetClip(audioSource, nullptr);
}

void MusicController::Pause() {
    if (auto* d = Device()) d->Pause(audioSource);
}

void MusicController::UnPause() {
    if (auto* d = Device()) d->Resume(audioSource);
}

float MusicController::CurrentPosition() const {
    auto* d = Device();
    return d ? static_cast<float>(d->Position(audioSource)) : 0.0f;
}

float MusicController::SongLength() const {
    auto* d = Device();
    return d ? static_cast<float>(d->Length(audioSource)) : 0.0f;
}

bool MusicController::IsPlaying() const {
    auto* d = Device();
    return d && d->IsPlaying(audioSource);
}

float MusicController::Volume() const {
    auto* d = Device();
    return d ? d->Volume(audioSource) : 0.0f;
}

void MusicController::OnOff() {
    auto* d = Device();
    if (!d) return;
    GameState* game = GameContext::State();
    bool on = game == nullptr || game->SoundOn;
    d->SetVolume(audioSource, on ? 1.0f : 0.0f);
}

engine::Routine MusicController::FadeOut() {
    float volume = Volume();
    for (;;) {
        co_await engine::WaitForFixedUpdate();
        volume -= 0.1f;
        if (auto* d = Device()) d->SetVolume(audioSource, std::max(volume, 0.0f));
        if (volume <= 1e-4f) break;  // ten steps from full volume, despite rounding
    }
    Stop();
    OnOff();
}
