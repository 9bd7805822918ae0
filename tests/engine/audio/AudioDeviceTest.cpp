// The real SDL device (the dummy driver when there is no sound card): it opens, its clock runs, a
// source plays on it, and it closes cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/AudioSystem.h"

namespace engine::audio {
namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TEST(AudioDevice, ClockRunsAndASourcePlays) {
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto audio = AudioSystem::CreateDevice(error);
    ASSERT_NE(audio, nullptr) << error;
    EXPECT_FALSE(audio->IsVirtual());
    EXPECT_GT(audio->SampleRate(), 0);
    EXPECT_GT(audio->DeviceBufferFrames(), 0);
    EXPECT_LE(audio->DeviceBufferFrames(), AudioSystem::kMaxDeviceFrames);

    auto clip = std::make_shared<AudioClip>();
    clip->channels = 1;
    clip->sampleRate = 44100;
    clip->samples.assign(44100 * 5, 0.1f);
    const SourceId s = audio->CreateSource();
    audio->SetClip(s, clip);
    audio->Play(s, 1.0);
    EXPECT_TRUE(audio->IsPlaying(s));

    double last = audio->DisciplinedTime(Now());
    std::int64_t lastClock = audio->ClockFrames();
    const double deadline = Now() + 10.0;
    while (audio->ClockFrames() < audio->SampleRate() / 4 && Now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double t = audio->DisciplinedTime(Now());
        ASSERT_GE(t, last);
        last = t;
        ASSERT_GE(audio->ClockFrames(), lastClock);
        lastClock = audio->ClockFrames();
    }
    EXPECT_GE(audio->ClockFrames(), audio->SampleRate() / 4);
    EXPECT_GT(audio->Position(s), 1.0);
    EXPECT_LT(audio->Position(s), 4.0);
    audio->Pause(s);
    const double held = audio->Position(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_NEAR(audio->Position(s), held, 0.03);  // the pause is taken at the next buffer
    EXPECT_FALSE(audio->IsPlaying(s));
}

}  // namespace
}  // namespace engine::audio

namespace engine::audio {
namespace {

// More commands than the queue holds, with nobody mixing: the main thread must not hang, and
// the last command wins.
void FloodWhilePaused(AudioSystem& audio) {
    audio.SetPaused(true);
    const SourceId s = audio.CreateSource();
    audio.SetClip(s, std::make_shared<AudioClip>(AudioClip{"c", 1, 48000, std::vector<float>(48000, 0.1f)}));
    for (int i = 0; i < 20000; ++i) audio.SetVolume(s, static_cast<float>(i % 100) / 100.0f);
    audio.Play(s, 0.5);
    EXPECT_FLOAT_EQ(audio.Volume(s), 0.99f);
    EXPECT_EQ(audio.State(s), SourceState::Playing);
    EXPECT_DOUBLE_EQ(audio.Position(s), 0.5);
    audio.SetPaused(false);
}

TEST(AudioDevice, AFullCommandQueueWhilePausedDoesNotHang) {
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto device = AudioSystem::CreateDevice(error);
    ASSERT_NE(device, nullptr) << error;
    FloodWhilePaused(*device);
    FloodWhilePaused(*AudioSystem::CreateVirtual());
}

}  // namespace
}  // namespace engine::audio
