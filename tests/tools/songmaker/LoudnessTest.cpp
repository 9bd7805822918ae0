// The leveller: every song reaches the same loudness and no sample passes the ceiling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/Loudness.h"

namespace {

constexpr int kRate = 44100;

std::vector<float> Tone(double seconds, double amplitude, double hz = 440) {
    std::vector<float> x(static_cast<std::size_t>(seconds * kRate) * 2);
    for (std::size_t f = 0; f < x.size() / 2; ++f) {
        float v = static_cast<float>(amplitude * std::sin(2 * 3.14159265358979 * hz * f / kRate));
        x[2 * f] = x[2 * f + 1] = v;
    }
    return x;
}

float Peak(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float p = 0;
    for (std::size_t i = from; i < std::min(to, x.size()); ++i) p = std::max(p, std::fabs(x[i]));
    return p;
}

TEST(Leveller, QuietAndLoudSongsEndAtTheTargetLoudness) {
    songmaker::LevelSettings s;
    for (double amplitude : {0.02, 0.1, 0.3}) {
        std::vector<float> x = Tone(8, amplitude);
        double before = songmaker::IntegratedLoudness(x, 2, kRate);
        songmaker::ApplyGainAndLimit(x, 2, kRate, s.targetLufs - before, s);
        EXPECT_NEAR(songmaker::IntegratedLoudness(x, 2, kRate), s.targetLufs, 0.2) << amplitude;
        EXPECT_LE(Peak(x), std::pow(10.0, s.ceilingDb / 20) + 1e-4) << amplitude;
    }
}

TEST(Leveller, LimitsABurstSmoothlyAndRecoversAfterIt) {
    songmaker::LevelSettings s;
    std::vector<float> x = Tone(4, 0.2);
    const std::size_t burst = 2 * kRate * 2;  // a loud hit two seconds in
    for (std::size_t i = burst; i < burst + 2 * 441; ++i) x[i] = (i % 4 < 2) ? 0.95f : -0.95f;
    const std::vector<float> original = x;
    double reduction = songmaker::ApplyGainAndLimit(x, 2, kRate, 3.0, s);
    const float ceiling = static_cast<float>(std::pow(10.0, s.ceilingDb / 20));
    EXPECT_GT(reduction, 3.0);
    EXPECT_LE(Peak(x), ceiling + 1e-4);
    const float gain = static_cast<float>(std::pow(10.0, 3.0 / 20));
    // Long before and long after the hit the tone only has the gain.
    for (std::size_t i : {std::size_t{1000}, burst - 2 * 4410, burst + 2 * kRate}) {
        float expect = original[i] * gain;
        EXPECT_NEAR(x[i], expect, 0.01f) << i;
    }
    // The gain comes down before the hit (look-ahead), not in one step at it.
    const std::size_t before = burst - 2 * 60;  // the last 1.4 ms before it
    EXPECT_LT(Peak(x, before, burst), 0.9f * Peak(original, before, burst) * gain);
}

}  // namespace
