#include <gtest/gtest.h>

#include <cmath>

#include "FastLog.h"

// The band compression feeds it 1 + 2000 * band: from exactly 1 (silence) up to about 2e4 for a
// full-scale band, and further for clipped input. Every power of two and the values either side
// of the mantissa's split at sqrt(2) are where a range reduction goes wrong.
TEST(FastLog, StaysWithinAMillionthOfLog10FromOneUp) {
    double worst = 0.0;
    for (float x = 1.0f; x < 1e7f; x *= 1.0007f) {
        for (float v : {x, std::nextafter(x, 0.0f), std::nextafter(x, 2e7f)}) {
            if (v < 1.0f) continue;
            worst = std::max(worst, std::abs(static_cast<double>(sdk::audioanalysis::FastLog10(v)) -
                                             std::log10(static_cast<double>(v))));
        }
    }
    for (int e = 0; e < 24; ++e) {
        const float p = std::ldexp(1.0f, e);
        for (float v : {p, p * 1.41421354f, p * 1.41421366f, std::nextafter(p, 0.0f)}) {
            if (v < 1.0f) continue;
            worst = std::max(worst, std::abs(static_cast<double>(sdk::audioanalysis::FastLog10(v)) -
                                             std::log10(static_cast<double>(v))));
        }
    }
    EXPECT_LT(worst, 1e-6);
    EXPECT_EQ(sdk::audioanalysis::FastLog10(1.0f), 0.0f);
}
