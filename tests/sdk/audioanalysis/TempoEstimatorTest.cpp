#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Signals.h"
#include "audioanalysis/TempoEstimator.h"

namespace aa = sdk::audioanalysis;

TEST(TempoEstimator, FoldsIntoOneOctave) {
    const struct {
        double in, out;
    } cases[] = {{120, 120}, {60, 120}, {85, 85}, {84, 168}, {170, 85},
                 {200, 100}, {340, 85}, {0, 0},   {-5, 0},   {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(aa::FoldTempo(c.in), c.out) << c.in;
    EXPECT_EQ(aa::FoldTempo(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST(TempoEstimator, FindsAMetronomesTempoWithinOnePercent) {
    for (double bpm : {92.0, 128.0, 150.0}) {
        aa::TempoEstimator estimator(analysistest::kRate);
        estimator.Feed(analysistest::Metronome(bpm, 30.0));
        EXPECT_NEAR(estimator.Bpm(), bpm, bpm * 0.01) << bpm;
    }
}

TEST(TempoEstimator, SilenceHasNoTempo) {
    aa::TempoEstimator estimator(analysistest::kRate);
    estimator.Feed(std::vector<float>(analysistest::kRate * 10, 0.0f));
    EXPECT_EQ(estimator.Bpm(), 0.0);
}
