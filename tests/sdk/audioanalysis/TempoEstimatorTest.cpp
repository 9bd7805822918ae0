#include <gtest/gtest.h>

#include <cstdint>

#include "Signals.h"
#include "audioanalysis/TempoEstimator.h"

namespace aa = sdk::audioanalysis;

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

namespace {

// A drum pattern at `bpm`: kick and snare on every beat, softer hats on the off-beats. A tracker
// that settles on half time (the kick alone, or kick and snare a bar apart) reports bpm / 2.
std::vector<float> BeatsWithOffBeatHats(double bpm, double seconds) {
    std::vector<double> beats, hats;
    for (double t = 0.2; t < seconds - 0.2; t += 60.0 / bpm) {
        beats.push_back(t);
        hats.push_back(t + 30.0 / bpm);
    }
    std::vector<float> a = analysistest::Clicks(beats, seconds, 0.9f),
                       b = analysistest::Clicks(hats, seconds, 0.3f);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i];
    return a;
}

}  // namespace

TEST(TempoEstimator, ReportsFastTempoWithoutAnOctaveError) {
    for (double bpm : {150.0, 172.0, 180.0, 195.0}) {
        aa::TempoEstimator estimator(analysistest::kRate);
        estimator.Feed(BeatsWithOffBeatHats(bpm, 30.0));
        const aa::TempoEstimate estimate = estimator.Estimate();
        EXPECT_NEAR(estimate.bpm, bpm, bpm * 0.02) << bpm;
        EXPECT_GT(estimate.confidence, 0.3) << bpm;
        EXPECT_LE(estimate.confidence, 1.0) << bpm;
    }
}

namespace {

// Even eighth notes under a slow beat: the downbeat accented, the other eighths alike. The eighths
// are the finest pulse, so a tracker that counts them reports twice the tempo.
std::vector<float> SlowBeatInEighths(double bpm, double seconds) {
    std::vector<double> beats, eighths;
    for (double t = 0.2; t < seconds - 0.2; t += 60.0 / bpm) {
        beats.push_back(t);
        eighths.push_back(t + 30.0 / bpm);
    }
    std::vector<float> a = analysistest::Clicks(beats, seconds, 0.9f),
                       b = analysistest::Clicks(eighths, seconds, 0.2f);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i];
    return a;
}

}  // namespace

// A slow song's even eighths are the finest pulse, not the beat.
TEST(TempoEstimator, CountsASlowBeatNotItsEighths) {
    for (double bpm : {76.0, 84.0, 94.0}) {
        aa::TempoEstimator estimator(analysistest::kRate);
        estimator.Feed(SlowBeatInEighths(bpm, 30.0));
        EXPECT_NEAR(estimator.Bpm(), bpm, bpm * 0.02) << bpm;
    }
}

TEST(TempoEstimator, NoiseHasLittleConfidence) {
    std::vector<float> noise(analysistest::kRate * 20);
    std::uint32_t state = 3;
    for (float& s : noise) {
        state = state * 1664525u + 1013904223u;
        s = 0.3f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    aa::TempoEstimator estimator(analysistest::kRate);
    estimator.Feed(noise);
    EXPECT_LT(estimator.Estimate().confidence, 0.2);
}
