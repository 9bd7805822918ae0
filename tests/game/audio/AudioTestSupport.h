#pragma once
// Shared set-up of the player tests: the persistent root with the two players, a synthetic song
// on the catalogue, and the virtual device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "audio/AudioController.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/loop/Engine.h"
#include "engine/testing/Harness.h"
#include "gameplay/GameplayController.h"
#include "root/GameManager.h"
#include "root/Persistent.h"
#include "songs/AudioManager.h"

namespace audio_test {

inline engine::testkit::HarnessOptions Options() {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_TEST_FIXTURES "/resources";
    return o;
}

// `seconds` of a 44.1 kHz stereo tone.
inline engine::audio::ClipPtr Tone(double seconds) {
    auto clip = std::make_shared<engine::audio::AudioClip>();
    clip->name = "tone";
    clip->channels = 2;
    clip->sampleRate = 44100;
    auto frames = static_cast<std::size_t>(seconds * 44100);
    clip->samples.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        clip->samples[2 * i] = clip->samples[2 * i + 1] = 0.25f * static_cast<float>(std::sin(i * 0.0627));
    return clip;
}

inline void LoadRootWithSong(double seconds = 20) {
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Root"), "");
    GameContext::Get<AudioManager>()->Song = Tone(seconds);
}

// The effect table is built by the catalogue's start-up, about one second in.
inline void StepUntilEffectsReady(engine::testkit::Harness& h) {
    ASSERT_TRUE(
        h.StepUntil([] { return GameContext::Get<AudioManager>()->GetSfx("fx-tap") != nullptr; }, 120));
}

inline MusicController& Music() { return *AudioController::CurrentMusic(); }
inline SfxController& Effects() { return *AudioController::CurrentSfx(); }
inline engine::audio::AudioSystem& Device() { return *engine::Engine::Audio(); }

// The loudest sample of the last frame's output.
inline float Peak() {
    float peak = 0;
    for (float s : Device().LastVirtualOutput()) peak = std::max(peak, std::fabs(s));
    return peak;
}

// Restores the shared speed scale after a test that changes it.
struct SpeedScaleGuard {
    ~SpeedScaleGuard() { GameContext::Run().SpeedScale = 1; }
};

}  // namespace audio_test
