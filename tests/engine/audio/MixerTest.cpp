// The mixer on the virtual device: every position and sample is exact and repeatable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioSystem.h"

namespace engine::audio {
namespace {

// Output rate of the virtual devices in this file. Times become frames through it: 0.5 s is 24000
// frames.
constexpr int kRate = 48000;

// A level that never changes makes mixed sums readable from any one sample. The frame count is cut
// to a whole number before it is multiplied by the channels, so the clip holds no partial frame.
ClipPtr Constant(float value, double seconds, int rate = kRate, int channels = 1) {
    auto clip = std::make_shared<AudioClip>();
    clip->channels = channels;
    clip->sampleRate = rate;
    clip->samples.assign(static_cast<std::size_t>(seconds * rate) * channels, value);
    return clip;
}

// Only the first sample sounds, so the one non-zero output frame marks exactly where playback
// began.
ClipPtr Impulse(float value, int rate = kRate) {
    auto clip = std::make_shared<AudioClip>();
    clip->channels = 1;
    clip->sampleRate = rate;
    clip->samples.assign(64, 0.0f);
    clip->samples[0] = value;
    return clip;
}

// The amplitude of 0.5 gives a mean square of 0.125, which the level measurement in
// SpeedingUpDropsWhatTheOutputCannotCarry uses as its 0 dB.
ClipPtr Sine(double hz, double seconds, int rate) {
    auto clip = std::make_shared<AudioClip>();
    clip->channels = 1;
    clip->sampleRate = rate;
    for (int i = 0; i < static_cast<int>(seconds * rate); ++i)
        clip->samples.push_back(0.5f * static_cast<float>(std::sin(2 * M_PI * hz * i / rate)));
    return clip;
}

// A frame counts if either channel is non-zero. The indices start at the beginning of the given
// span, so for LastVirtualOutput they are relative to the latest advance, not to the device clock.
std::vector<std::int64_t> NonZeroFrames(std::span<const float> stereo) {
    std::vector<std::int64_t> frames;
    for (std::size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[2 * i] != 0 || stereo[2 * i + 1] != 0) frames.push_back(static_cast<std::int64_t>(i));
    return frames;
}

// The parameter is the start frame. It has to stay below the 24000 frames the test renders, and
// 23999 is the last one that fits.
class ScheduledStart : public testing::TestWithParam<std::int64_t> {};

TEST_P(ScheduledStart, LandsOnTheExactSample) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    const SourceId music = audio->CreateSource();
    audio->SetClip(music, Impulse(0.5f));
    audio->PlayScheduled(music, GetParam(), 0.0);
    EXPECT_EQ(audio->State(music), SourceState::Scheduled);
    audio->AdvanceVirtual(0.5);
    const auto hits = NonZeroFrames(audio->LastVirtualOutput());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], GetParam());
    // Compared exactly: a mono clip reaches both channels at its full value, with no fade at the
    // start.
    EXPECT_EQ(audio->LastVirtualOutput()[2 * hits[0]], 0.5f);
    EXPECT_EQ(audio->LastVirtualOutput()[2 * hits[0] + 1], 0.5f);
}

// Starts inside a block, on block edges, and on a later call.
INSTANTIATE_TEST_SUITE_P(Frames, ScheduledStart, testing::Values(0, 1, 777, 1023, 1024, 1025, 12345, 23999));

TEST(Mixer, ScheduledStartOfA44kClipLandsOnItsFrameAndHoldsPositionUntilThen) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    const SourceId music = audio->CreateSource();
    audio->SetClip(music, Constant(0.25f, 5.0, 44100));
    // At this speed each real second uses 1.25 s of the clip, whatever the clip's own sample rate.
    audio->SetPitch(music, 1.25f);
    // A lead-in of 0.5 s of song time at speed 1.25 lasts 0.4 s.
    const std::int64_t start = audio->ClockFrames() + std::llround(0.5 / 1.25 * kRate);
    audio->PlayScheduled(music, start, 1.0);
    // 9600 of the 19200 lead-in frames pass. The source already reports that it is playing, though
    // its position still stands at the start offset.
    audio->AdvanceVirtual(0.2);
    EXPECT_DOUBLE_EQ(audio->Position(music), 1.0);
    EXPECT_TRUE(audio->IsPlaying(music));
    EXPECT_EQ(audio->State(music), SourceState::Scheduled);
    audio->AdvanceVirtual(0.3);
    const auto hits = NonZeroFrames(audio->LastVirtualOutput());
    ASSERT_FALSE(hits.empty());
    // The hits count from the second advance, so the 9600 frames of the first are added: 9600 +
    // 9600 = 19200.
    EXPECT_EQ(hits.front() + static_cast<std::int64_t>(0.2 * kRate), start);
    // Of the 0.5 s rendered, 0.4 s were lead-in. The other 0.1 s at speed 1.25 moves the clip by
    // 0.125 s.
    EXPECT_NEAR(audio->Position(music), 1.0 + 0.1 * 1.25, 1e-6);
}

// A pause during a lead-in (the pause screen before the first note) must not start the music on
// resume: the rest of the lead-in is waited out, so the music stays on the beat clock.
TEST(Mixer, ResumeDuringALeadInWaitsOutTheRestOfIt) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    const SourceId music = audio->CreateSource();
    audio->SetClip(music, Constant(0.25f, 5.0));
    const std::int64_t start = audio->ClockFrames() + kRate / 2;
    audio->PlayScheduled(music, start, 1.0);
    audio->AdvanceVirtual(0.2);  // 0.3 s of lead-in left
    audio->Pause(music);
    // Pausing one source does not stop the device clock, so the original start frame is long past
    // by the time of the resume. The remaining wait has to be kept, not the absolute frame.
    audio->AdvanceVirtual(1.0);
    EXPECT_EQ(audio->State(music), SourceState::Paused);
    audio->Resume(music);
    EXPECT_EQ(audio->State(music), SourceState::Scheduled);
    // 12000 of the 14400 remaining lead-in frames pass in silence.
    audio->AdvanceVirtual(0.25);
    EXPECT_TRUE(NonZeroFrames(audio->LastVirtualOutput()).empty());
    EXPECT_DOUBLE_EQ(audio->Position(music), 1.0);
    audio->AdvanceVirtual(0.25);
    const auto hits = NonZeroFrames(audio->LastVirtualOutput());
    ASSERT_FALSE(hits.empty());
    // The last 2400 frames of the lead-in, 0.05 s, come first in this advance. The 0.2 s after
    // them carry the position from 1.0 to 1.2.
    EXPECT_EQ(hits.front(), kRate / 20);
    EXPECT_NEAR(audio->Position(music), 1.2, 1e-6);
}

// A source paused while playing resumes where it stopped, at once.
TEST(Mixer, ResumeAfterThePlayingStartContinuesAtOnce) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    const SourceId music = audio->CreateSource();
    audio->SetClip(music, Constant(0.25f, 5.0));
    audio->PlayScheduled(music, audio->ClockFrames() + kRate / 10, 0.0);
    // 0.1 s of lead-in and 0.2 s of sound.
    audio->AdvanceVirtual(0.3);
    audio->Pause(music);
    audio->AdvanceVirtual(0.5);
    audio->Resume(music);
    EXPECT_EQ(audio->State(music), SourceState::Playing);
    audio->AdvanceVirtual(0.1);
    // Sound from the very first frame shows that the lead-in, already used up, is not waited out
    // again.
    EXPECT_EQ(NonZeroFrames(audio->LastVirtualOutput()).front(), 0);
    EXPECT_NEAR(audio->Position(music), 0.3, 1e-6);
}

// A late start keeps the music aligned with the clock by skipping what should already have been
// heard. The clock is at frame 48000 and the start was at 24000, so playback enters at 0.5 s and
// reaches 0.75 s after a quarter second.
TEST(Mixer, StartThatIsAlreadyPastBeginsFurtherIntoTheClip) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    const SourceId music = audio->CreateSource();
    audio->SetClip(music, Constant(0.25f, 5.0));
    audio->AdvanceVirtual(1.0);
    audio->PlayScheduled(music, kRate / 2, 0.0);  // half a second ago
    audio->AdvanceVirtual(0.25);
    EXPECT_NEAR(audio->Position(music), 0.75, 1e-9);
}

// The position must be the start plus real time times pitch for every pair of rates. At 1.55 two
// seconds give 0.5 + 3.1 = 3.6 s.
TEST(Mixer, PitchAdvancesClipTimeFasterThanRealTime) {
    struct Case {
        float pitch;
        int clipRate;
    };
    for (const Case c :
         {Case{1.25f, 44100}, Case{1.25f, 48000}, Case{1.55f, 44100}, Case{2.6f, 48000}, Case{1.0f, 44100}}) {
        auto audio = AudioSystem::CreateVirtual(kRate);
        const SourceId music = audio->CreateSource();
        audio->SetClip(music, Constant(0.1f, 20.0, c.clipRate));
        audio->SetPitch(music, c.pitch);
        audio->Play(music, 0.5);
        // Each step is 800 frames. Going in small steps as a game does shows whether rounding adds
        // up from call to call.
        for (int frame = 0; frame < 120; ++frame) audio->AdvanceVirtual(1.0 / 60);  // two seconds of frames
        EXPECT_EQ(audio->ClockFrames(), 2 * kRate);
        EXPECT_NEAR(audio->Position(music), 0.5 + 2.0 * c.pitch, 1e-6) << c.pitch << " " << c.clipRate;
    }
}

// Counts the rises of the left channel through zero, one per cycle: 1000 Hz at pitch 1.5 gives
// 1500 in a second. One more or less is allowed for the cycles cut at the ends.
TEST(Mixer, ResampledSineHasThePitchedFrequency) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    const SourceId music = audio->CreateSource();
    audio->SetClip(music, Sine(1000, 3.0, 44100));
    audio->SetPitch(music, 1.5f);
    audio->Play(music, 0);
    audio->AdvanceVirtual(1.0);
    const auto out = audio->LastVirtualOutput();
    int crossings = 0;
    for (std::size_t i = 1; i < out.size() / 2; ++i) crossings += out[2 * (i - 1)] < 0 && out[2 * i] >= 0;
    EXPECT_NEAR(crossings, 1500, 1);
}

// Speeding up pushes high content above the output's Nyquist frequency; it must vanish, not fold
// back as an audible alias, while the music's own range passes at full level.
TEST(Mixer, SpeedingUpDropsWhatTheOutputCannotCarry) {
    struct Case {
        double hz;
        float pitch;
        double minDb, maxDb;
    };
    // Nyquist of the output is 24000 Hz. Pitched, the first two tones land at 27900 and 31200 Hz
    // and must vanish; the others land at 2600 and 7750 Hz and must keep their level. The clip of
    // 3 s lasts 1.15 s at pitch 2.6, so it does not end within the second rendered.
    for (const Case c : {Case{18000, 1.55f, -300, -40}, Case{12000, 2.6f, -300, -40},
                         Case{1000, 2.6f, -0.2, 0.2}, Case{5000, 1.55f, -0.5, 0.2}}) {
        auto audio = AudioSystem::CreateVirtual(kRate);
        const SourceId s = audio->CreateSource();
        audio->SetClip(s, Sine(c.hz, 3.0, 44100));
        audio->SetPitch(s, c.pitch);
        audio->Play(s, 0);
        audio->AdvanceVirtual(1.0);
        const auto out = audio->LastVirtualOutput();
        double power = 0;
        // Only the second half of the frames is measured, 24000 to 47999, so the start of playback
        // does not colour the result.
        for (std::size_t i = out.size() / 4; i < out.size() / 2; ++i) power += out[2 * i] * out[2 * i];
        // Mean square relative to that of a sine of amplitude 0.5, so 0 dB means unchanged and -40
        // dB a hundredth of the amplitude. The tiny term keeps the logarithm finite for pure
        // silence, which reads about -300 dB.
        const double db = 10 * std::log10(power / static_cast<double>(out.size() / 4) / 0.125 + 1e-30);
        EXPECT_GE(db, c.minDb) << c.hz << " Hz at " << c.pitch;
        EXPECT_LE(db, c.maxDb) << c.hz << " Hz at " << c.pitch;
    }
}

TEST(Mixer, PauseHoldsThePositionAndResumeContinues) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    const SourceId music = audio->CreateSource();
    audio->SetClip(music, Constant(0.2f, 10.0, 44100));
    audio->Play(music, 0);
    audio->AdvanceVirtual(1.0);
    audio->Pause(music);
    EXPECT_NEAR(audio->Position(music), 1.0, 1e-9);
    EXPECT_FALSE(audio->IsPlaying(music));
    audio->AdvanceVirtual(1.0);
    // A second passes on the device while the source is paused, and neither its position nor the
    // output moves.
    EXPECT_NEAR(audio->Position(music), 1.0, 1e-9);
    EXPECT_TRUE(NonZeroFrames(audio->LastVirtualOutput()).empty());
    audio->Resume(music);
    audio->AdvanceVirtual(0.5);
    EXPECT_NEAR(audio->Position(music), 1.5, 1e-9);
    EXPECT_EQ(audio->State(music), SourceState::Playing);
}

// The two ways of ending leave different positions: Stop goes back to 0, while running out leaves
// the position at the clip's length.
TEST(Mixer, StopResetsToZeroAndTheEndOfAClipStopsAtItsLength) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    const SourceId music = audio->CreateSource();
    audio->SetClip(music, Constant(0.2f, 1.0));
    audio->Play(music, 0.25);
    audio->AdvanceVirtual(0.5);
    audio->Stop(music);
    EXPECT_EQ(audio->Position(music), 0.0);
    EXPECT_FALSE(audio->IsPlaying(music));
    audio->Play(music, 0.5);
    audio->AdvanceVirtual(0.75);
    EXPECT_EQ(audio->State(music), SourceState::Stopped);
    EXPECT_DOUBLE_EQ(audio->Position(music), 1.0);
    // From 0.5 s only half a second of clip is left, so 24000 frames sound and the rest of the
    // 0.75 s is silent.
    EXPECT_EQ(NonZeroFrames(audio->LastVirtualOutput()).size(), static_cast<std::size_t>(kRate / 2));
}

TEST(Mixer, LoopWrapsAround) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    const SourceId music = audio->CreateSource();
    audio->SetClip(music, Constant(0.2f, 1.0, 44100));
    audio->SetLoop(music, true);
    audio->Play(music, 0);
    audio->AdvanceVirtual(2.5);
    EXPECT_NEAR(audio->Position(music), 0.5, 1e-6);
    EXPECT_TRUE(audio->IsPlaying(music));
    // All 120000 frames are non-zero, so neither of the two wraps leaves a gap at the seam.
    EXPECT_EQ(NonZeroFrames(audio->LastVirtualOutput()).size(), static_cast<std::size_t>(2.5 * kRate));
}

TEST(Mixer, VolumeZeroIsSilentButThePositionAdvances) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    const SourceId music = audio->CreateSource();
    audio->SetClip(music, Constant(0.5f, 10.0));
    audio->SetVolume(music, 0.0f);
    audio->Play(music, 2.0);
    audio->AdvanceVirtual(1.5);
    EXPECT_TRUE(NonZeroFrames(audio->LastVirtualOutput()).empty());
    EXPECT_NEAR(audio->Position(music), 3.5, 1e-9);
    audio->SetVolume(music, 0.5f);  // ramps up without a step
    audio->AdvanceVirtual(0.1);
    const auto out = audio->LastVirtualOutput();
    // The new volume must not apply at once: the first sample is still near zero, and by the end
    // the level is 0.5 * 0.5 = 0.25.
    EXPECT_LT(out[0], 0.01f);
    EXPECT_FLOAT_EQ(out[out.size() - 1], 0.25f);
    float largestStep = 0;
    for (std::size_t i = 2; i < out.size(); i += 2)
        largestStep = std::max(largestStep, std::fabs(out[i] - out[i - 2]));
    // With steps below 0.005, reaching 0.25 takes more than 50 frames. A direct jump would show as
    // one step of 0.25, heard as a click.
    EXPECT_LT(largestStep, 0.005f);
}

TEST(Mixer, OneShotsLayerOverTheMusicAndEachOther) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    const SourceId music = audio->CreateSource();
    audio->SetClip(music, Constant(0.1f, 10.0));
    audio->Play(music, 0);
    audio->PlayOneShot(Constant(0.2f, 0.5), 1.0f);
    audio->PlayOneShot(Constant(0.3f, 0.5), 0.5f, 0.25);  // 0.15, a quarter second later
    // A one-shot still waiting out its delay counts as active.
    EXPECT_EQ(audio->ActiveOneShots(), 2);
    audio->AdvanceVirtual(1.0);
    const auto out = audio->LastVirtualOutput();
    auto at = [&](double t) { return out[2 * static_cast<std::size_t>(t * kRate)]; };
    // The levels simply add: 0.1 + 0.2 at first, 0.45 once the delayed 0.15 joins, 0.25 after the
    // first one-shot ends at 0.5 s, and the music alone after 0.75 s.
    EXPECT_FLOAT_EQ(at(0.1), 0.3f);
    EXPECT_FLOAT_EQ(at(0.3), 0.45f);
    EXPECT_FLOAT_EQ(at(0.6), 0.25f);
    EXPECT_FLOAT_EQ(at(0.8), 0.1f);
    // Frames 11999 and 12000, either side of the quarter second.
    EXPECT_FLOAT_EQ(out[2 * (kRate / 4) - 2], 0.3f);  // the delayed one starts on its frame
    EXPECT_FLOAT_EQ(out[2 * (kRate / 4)], 0.45f);
    EXPECT_EQ(audio->ActiveOneShots(), 0);
    EXPECT_TRUE(audio->IsPlaying(music));
}

TEST(Mixer, TheOldestOneShotGivesWayWhenAllAreSounding) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    for (int i = 0; i < AudioSystem::kMaxOneShots; ++i) audio->PlayOneShot(Constant(0.01f, 2.0), 1.0f);
    audio->AdvanceVirtual(0.1);
    // This one is added with every slot taken. It lasts 0.05 s, so it is over before the next
    // advance ends.
    audio->PlayOneShot(Constant(0.01f, 0.05), 1.0f);
    EXPECT_EQ(audio->ActiveOneShots(), AudioSystem::kMaxOneShots);
    audio->AdvanceVirtual(0.1);
    // 31 of the long ones are left; the new short one has ended.
    EXPECT_EQ(audio->ActiveOneShots(), AudioSystem::kMaxOneShots - 1);
    // 31 clips at 0.01 each. Had the new sound been refused instead, all the long ones would still
    // play and the level would be 0.32.
    EXPECT_NEAR(audio->LastVirtualOutput().back(), 0.31f, 1e-4);
}

TEST(Mixer, LoudLayersAreLimitedNotClipped) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    // The starts are spread over 0.07 s and each clip lasts 0.2 s, so all eight overlap for a
    // while and add up to 4.0.
    for (int i = 0; i < 8; ++i) audio->PlayOneShot(Constant(0.5f, 0.2, kRate, 2), 1.0f, i * 0.01);
    audio->AdvanceVirtual(0.3);
    float peak = 0;
    for (float s : audio->LastVirtualOutput()) peak = std::max(peak, std::fabs(s));
    // The two bounds belong together: the sum must be held below full scale, yet not be turned
    // down more than needed.
    EXPECT_LE(peak, 0.97f);
    EXPECT_GT(peak, 0.9f);
}

TEST(Mixer, HandlesOfDestroyedSourcesAreIgnored) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    const SourceId first = audio->CreateSource();
    audio->SetClip(first, Constant(0.2f, 1.0));
    audio->Play(first, 0);
    audio->DestroySource(first);
    const SourceId second = audio->CreateSource();
    // The freed index is used again, yet the handles differ, so an old handle cannot reach the new
    // source.
    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(second, first);
    // Playing through the old handle must do nothing, neither bringing back the destroyed source
    // nor starting the one that took its place.
    audio->Play(first, 0);
    audio->AdvanceVirtual(0.1);
    EXPECT_FALSE(audio->IsPlaying(first));
    EXPECT_FALSE(audio->IsPlaying(second));
    // The reused slot does not inherit the clip of its former owner.
    EXPECT_EQ(audio->Clip(second), nullptr);
    EXPECT_TRUE(NonZeroFrames(audio->LastVirtualOutput()).empty());
    EXPECT_FALSE(SourceId{}.IsValid());
}

TEST(Mixer, ANewClipStopsTheSourceAndSettingsAreKept) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    const SourceId s = audio->CreateSource();
    audio->SetClip(s, Constant(0.2f, 3.0));
    // Above the allowed range on purpose: the value is held at kMaxPitch, and that limited value
    // survives the change of clip.
    audio->SetPitch(s, 9.0f);
    audio->SetVolume(s, 0.5f);
    audio->Play(s, 1.0);
    audio->AdvanceVirtual(0.1);
    // A new clip stops playback and rewinds to 0, while pitch and volume belong to the source and
    // stay.
    audio->SetClip(s, Constant(0.3f, 2.0));
    EXPECT_FALSE(audio->IsPlaying(s));
    EXPECT_EQ(audio->Position(s), 0.0);
    EXPECT_DOUBLE_EQ(audio->Length(s), 2.0);
    EXPECT_FLOAT_EQ(audio->Pitch(s), AudioSystem::kMaxPitch);
    EXPECT_FLOAT_EQ(audio->Volume(s), 0.5f);
}

TEST(Mixer, WholeDevicePauseStopsTheClock) {
    auto audio = AudioSystem::CreateVirtual(kRate);
    const SourceId s = audio->CreateSource();
    audio->SetClip(s, Constant(0.2f, 3.0));
    audio->Play(s, 0);
    audio->AdvanceVirtual(0.5);
    audio->SetPaused(true);
    // Unlike the pause of a single source, this one freezes the clock itself: the advance adds no
    // frames, so it stays at 24000 and anything timed by it waits as well.
    audio->AdvanceVirtual(0.5);
    EXPECT_EQ(audio->ClockFrames(), kRate / 2);
    EXPECT_NEAR(audio->Position(s), 0.5, 1e-9);
    audio->SetPaused(false);
    audio->AdvanceVirtual(0.5);
    EXPECT_NEAR(audio->Position(s), 1.0, 1e-9);
}

TEST(Mixer, SameCommandsGiveTheSameOutput) {
    auto run = [] {
        auto audio = AudioSystem::CreateVirtual(kRate);
        const SourceId s = audio->CreateSource();
        audio->SetClip(s, Sine(330, 2.0, 44100));
        audio->SetPitch(s, 1.55f);
        audio->Play(s, 0.3);
        std::vector<float> all;
        for (int f = 0; f < 60; ++f) {
            // Every seventh frame adds a one-shot with a growing delay, so that resampled music,
            // layers and delayed starts all take part in the comparison.
            if (f % 7 == 0) audio->PlayOneShot(Sine(880, 0.1, 48000), 0.7f, 0.013 * f);
            audio->AdvanceVirtual(1.0 / 60);
            // LastVirtualOutput holds only the latest advance, so each piece is copied before the
            // next one replaces it.
            all.insert(all.end(), audio->LastVirtualOutput().begin(), audio->LastVirtualOutput().end());
        }
        return all;
    };
    // Compared sample by sample without tolerance. Each run makes its own device, so nothing
    // carries over between them.
    EXPECT_EQ(run(), run());
}

// The same audio as a float clip and as a 16-bit clip (values k / 32768, so both hold exactly the
// same numbers): left and right differ, so a swapped or shared channel shows.
std::pair<ClipPtr, ClipPtr> FloatAnd16Bit(int channels, int rate, double seconds) {
    auto f = std::make_shared<AudioClip>();
    auto i = std::make_shared<AudioClip>();
    for (auto* c : {f.get(), i.get()}) {
        c->channels = channels;
        c->sampleRate = rate;
    }
    const auto frames = static_cast<int>(seconds * rate);
    for (int n = 0; n < frames; ++n) {
        for (int ch = 0; ch < channels; ++ch) {
            const double hz = ch == 0 ? 440.0 : 1320.0;
            const auto v = static_cast<std::int16_t>(std::lrint(12000 * std::sin(2 * M_PI * hz * n / rate)));
            i->pcm16.push_back(v);
            f->samples.push_back(static_cast<float>(v) / 32768.0f);
        }
    }
    return {f, i};
}

// The limit for 44.1 kHz comes from 48000 / 44100, about 1.088: above that pitch more than one
// clip frame goes into each output frame.
struct FormatCase {
    int channels;
    int rate;
    float pitch;  // above 1.09 for 44.1 kHz the low-pass runs
    bool loop;
};

class SixteenBitClip : public testing::TestWithParam<FormatCase> {};

// Songs are kept as 16-bit: through every path of the mixer (copy, cubic, low-pass, clip edges and
// the loop seam) they must sound exactly like the float clip of the same values.
TEST_P(SixteenBitClip, PlaysExactlyLikeTheSameFloatClip) {
    const FormatCase& c = GetParam();
    const auto [f, i] = FloatAnd16Bit(c.channels, c.rate, 0.5);
    auto render = [&](const ClipPtr& clip) {
        auto audio = AudioSystem::CreateVirtual(kRate);
        const SourceId s = audio->CreateSource();
        audio->SetClip(s, clip);
        audio->SetPitch(s, c.pitch);
        audio->SetLoop(s, c.loop);
        audio->Play(s, 0.1);
        // From 0.1 s a clip of 0.5 s has 0.4 s left, which at pitch 2.6 is over after about 0.15
        // s. The buffer counts samples, two for each frame.
        std::vector<float> out(2 * kRate);  // one second: past the end, or round the loop
        audio->RenderVirtual(out);
        return out;
    };
    const std::vector<float> a = render(f), b = render(i);
    EXPECT_EQ(a, b);
    // The peak of the clips is 12000 / 32768, about 0.37. Two silent renders would also be equal,
    // so this shows that something was played.
    EXPECT_GT(*std::max_element(b.begin(), b.end()), 0.2f);  // not silence on both sides
}

// At 48 kHz and pitch 1 the clip needs no resampling. The other cases read 0.92, 1.42, 2.39 and
// 0.8 clip frames per output frame, so both sides of the low-pass limit are covered, in mono and
// stereo, with and without a loop.
INSTANTIATE_TEST_SUITE_P(Paths, SixteenBitClip,
                         testing::Values(FormatCase{2, 48000, 1.0f, false}, FormatCase{1, 48000, 1.0f, true},
                                         FormatCase{2, 44100, 1.0f, true}, FormatCase{2, 44100, 1.55f, true},
                                         FormatCase{1, 44100, 2.6f, false},
                                         FormatCase{2, 48000, 0.8f, true}));

}  // namespace
}  // namespace engine::audio
