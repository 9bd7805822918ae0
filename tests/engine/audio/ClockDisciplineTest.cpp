#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "ClockDiscipline.h"

namespace engine::audio {
namespace {

// An audio device as the engine sees it: block k is asked for when the card has played k blocks,
// a little late by a random amount, and the clock is interpolated from that callback, clamped to
// the block. `ppm` is how far the card's crystal is off the system clock.
struct SimulatedDevice {
    double ppm;
    double block = 1024.0 / 48000.0;
    std::mt19937 rng{42};
    std::uniform_real_distribution<double> lateness{0.0, 0.0015};
    std::int64_t nextBlock = 0;
    double nextCallback = 0;
    double lastCallback = 0;
    double consumed = 0;

    double Rate() const { return 1.0 + ppm * 1e-6; }
    double TrueClock(double system) const { return system * Rate(); }
    double ReadAt(double system) {
        while (nextCallback <= system) {
            lastCallback = nextCallback;
            consumed = static_cast<double>(nextBlock) * block;
            ++nextBlock;
            nextCallback = static_cast<double>(nextBlock) * block / Rate() + lateness(rng);
        }
        return consumed + std::min(system - lastCallback, block);
    }
};

class DisciplineFollows : public testing::TestWithParam<double> {};

TEST_P(DisciplineFollows, TheAudioClockWithoutDriftAndNeverBackwards) {
    SimulatedDevice device{GetParam()};
    ClockDiscipline clock;
    std::mt19937 frameRng(9);
    std::uniform_real_distribution<double> frameJitter(-0.002, 0.002);
    double last = clock.Update(0, device.ReadAt(0), true);
    double settledError = 0, worstDrift = 0;
    for (int frame = 1; frame < 60 * 600; ++frame) {  // ten minutes at 60 frames a second
        const double system = frame / 60.0 + frameJitter(frameRng);
        const double t = clock.Update(system, device.ReadAt(system), true);
        ASSERT_GE(t, last);
        last = t;
        const double error = t - device.TrueClock(system);
        if (frame == 60 * 10) settledError = error;
        if (frame > 60 * 10) worstDrift = std::max(worstDrift, std::fabs(error - settledError));
    }
    // The callbacks' lateness shows as a constant offset below a millisecond; what must not happen
    // is the two clocks moving apart.
    EXPECT_LT(std::fabs(settledError), 0.002);
    EXPECT_LT(worstDrift, 0.001) << GetParam() << " ppm";
    EXPECT_NEAR(clock.Rate(), device.Rate(), 5e-4);  // it wobbles with the jitter it smooths
}

// Real cards (+-100 ppm) and SDL's dummy driver, which runs well off the system clock.
INSTANTIATE_TEST_SUITE_P(Drift, DisciplineFollows, testing::Values(0.0, 100.0, -100.0, 16000.0, -16000.0));

TEST(ClockDiscipline, RunsFreeWhileTheAudioStandsAndLocksAgainWithoutAJump) {
    ClockDiscipline clock;
    double audio = 0;
    double t = 0;
    for (int f = 0; f <= 600; ++f) t = clock.Update(f / 60.0, audio = f / 60.0, true);
    EXPECT_NEAR(t, 10.0, 1e-6);
    for (int f = 601; f <= 720; ++f) t = clock.Update(f / 60.0, audio, false);  // two seconds paused
    EXPECT_FALSE(clock.Locked());
    EXPECT_NEAR(t, 12.0, 1e-6);
    double previous = t;
    double largestStep = 0;
    for (int f = 721; f <= 900; ++f) {
        audio += 1 / 60.0;
        t = clock.Update(f / 60.0, audio, true);
        largestStep = std::max(largestStep, t - previous);
        previous = t;
    }
    EXPECT_TRUE(clock.Locked());
    EXPECT_NEAR(largestStep, 1 / 60.0, 1e-6);
    EXPECT_NEAR(t, 15.0, 1e-6);
}

TEST(ClockDiscipline, NeverRunsBackwardsWhenTheInputsDo) {
    ClockDiscipline clock;
    double last = clock.Update(5.0, 1.0, true);
    const double steps[][2] = {{5.1, 1.1}, {5.05, 1.05}, {5.2, 0.5}, {5.3, 1.3},
                               {4.0, 1.3}, {5.4, 9.0},   {5.5, 9.1}};
    for (const auto& s : steps) {
        const double t = clock.Update(s[0], s[1], true);
        EXPECT_GE(t, last) << s[0] << " " << s[1];
        last = t;
    }
}

TEST(ClockDiscipline, CorrectsAPhaseErrorGentlyAndCompletely) {
    ClockDiscipline clock;
    double t = 0, largestStep = 0, previous = 0;
    for (int f = 0; f <= 60 * 10; ++f) {
        // The audio clock is 5 ms ahead of where engine time started.
        t = clock.Update(f / 60.0, f == 0 ? 0.0 : 0.005 + f / 60.0, true);
        if (f > 0) largestStep = std::max(largestStep, t - previous);
        previous = t;
    }
    EXPECT_NEAR(t, 10.005, 1e-4);
    EXPECT_LT(largestStep, 1 / 60.0 + 0.002);  // no visible jump
}

}  // namespace
}  // namespace engine::audio
