#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "Signals.h"
#include "audioanalysis/BandFlux.h"

namespace aa = sdk::audioanalysis;
using analysistest::Clicks;
using analysistest::kRate;

namespace {

std::vector<float> Flux(const std::vector<float>& signal, float floorFactor) {
    aa::BandFluxSettings settings;
    settings.floorFactor = floorFactor;
    aa::BandFlux flux(settings, kRate);
    std::vector<float> out;
    flux.Feed(signal, out);
    flux.Finish(out);
    return out;
}

}  // namespace

// The per-band floor is each band's own recent mean rise: steady noise, whose bands rise a little
// all the time, loses a good part of its flux, and an attack in bands that were still keeps nearly
// all of its peak (the floor is raised after a frame is measured; only the attack's own earlier
// frames, as it enters the window, raise it).
TEST(BandFlux, AFloorDampsSteadyNoiseButNotAnAttackAfterStillness) {
    const std::vector<float> click = Clicks({0.5}, 1.0);
    const std::vector<float> plain = Flux(click, 0.0f), floored = Flux(click, 1.5f);
    ASSERT_EQ(plain.size(), floored.size());
    const float peak = *std::max_element(plain.begin(), plain.end());
    ASSERT_GT(peak, 0.1f);
    EXPECT_GT(*std::max_element(floored.begin(), floored.end()), 0.9f * peak);

    std::vector<float> noise(static_cast<std::size_t>(2 * kRate));
    std::uint32_t state = 99;
    for (float& s : noise) {
        state = state * 1664525u + 1013904223u;
        s = 0.03f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);  // -30 dBFS, over the gate
    }
    const auto mean = [](const std::vector<float>& v) {
        // The first half second lets the floor settle.
        const auto from = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 4);
        return std::accumulate(from, v.end(), 0.0) / static_cast<double>(v.end() - from);
    };
    const double noisePlain = mean(Flux(noise, 0.0f)), noiseFloored = mean(Flux(noise, 1.5f));
    ASSERT_GT(noisePlain, 0.0);
    EXPECT_LT(noiseFloored, 0.75 * noisePlain);
}
