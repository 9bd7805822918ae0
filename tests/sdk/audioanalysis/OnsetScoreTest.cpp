#include <gtest/gtest.h>

#include "OnsetScore.h"

using onsetcorpus::ScoreOnsets;

TEST(OnsetScore, MatchesOneToOneWithinTheTolerance) {
    // Two detections near one truth count once; a detection 60 ms off does not count.
    const auto s = ScoreOnsets({1.0, 2.0, 3.0}, {0.99, 1.01, 2.06, 3.02}, 0.05);
    EXPECT_EQ(s.matched, 2);
    EXPECT_DOUBLE_EQ(s.precision, 0.5);
    EXPECT_NEAR(s.recall, 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(s.fMeasure, 4.0 / 7.0, 1e-12);
    EXPECT_NEAR(s.meanOffset, (-0.01 + 0.02) / 2, 1e-12);
}

TEST(OnsetScore, EdgeCases) {
    EXPECT_DOUBLE_EQ(ScoreOnsets({}, {}, 0.05).fMeasure, 1.0);
    EXPECT_DOUBLE_EQ(ScoreOnsets({1.0}, {}, 0.05).fMeasure, 0.0);
    EXPECT_DOUBLE_EQ(ScoreOnsets({}, {1.0}, 0.05).fMeasure, 0.0);
    // A chain where greedily taking the nearest would lose a pair.
    EXPECT_EQ(ScoreOnsets({1.00, 1.06}, {1.04, 1.10}, 0.05).matched, 2);
}
