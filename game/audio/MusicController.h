#pragma once
// The music channel: plays the catalogue's current song (AudioManager::Song) from the revive
// position, at the gameplay speed scale, with a start scheduled on the audio clock. Positions are
// in the clip's own time. Without an audio device every call is a no-op and the position reads 0.
#include "core/GameContext.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

class MusicController : public engine::Component {
    ENGINE_COMPONENT(MusicController)
public:
    void Awake() override;
    void OnDestroy() override;

    // Plays AudioManager::Song from GameManager::SongPosition at pitch GameContext::Run().SpeedScale,
    // starting `delay` seconds of song time (delay / speed scale of real time) from now.
    void PlaySong(float delay, bool loop);
    void Stop();                    // position 0, stopped; a clip the catalogue has replaced is let go
    void Pause();                   // position kept
    void UnPause();                 // continues a paused channel
    float CurrentPosition() const;  // seconds of clip time; still while paused or scheduled
    float SongLength() const;       // seconds of the clip on the channel
    bool IsPlaying() const;         // playing, or scheduled to start
    // Volume 1 when the sound setting is on, else 0 (the position still advances).
    void OnOff();
    // Lowers the volume by 0.1 each physics step, then stops and restores the sound setting.
    // No screen starts it.
    engine::Routine FadeOut();

    float Volume() const;
    engine::audio::SourceId Source() const { return audioSource; }

private:
    // The device the source lives on, or nullptr when the engine's audio is not this one any more.
    engine::audio::AudioSystem* Device() const;

    engine::audio::SourceId audioSource;
    engine::audio::AudioSystem* device_ = nullptr;
};
