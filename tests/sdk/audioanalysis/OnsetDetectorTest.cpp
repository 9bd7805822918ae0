#include <gtest/gtest.h>

#include <algorithm>

#include "Signals.h"
#include "audioanalysis/OnsetDetector.h"
#include "audioanalysis/RhythmAnalyzer.h"

namespace aa = sdk::audioanalysis;
using analysistest::Clicks;
using analysistest::kRate;
using analysistest::LegatoLead;

namespace {
// The same onsets, times and strengths to float rounding, and the same tempo.
void ExpectSameOnsets(const aa::AnalysisResult& got, const aa::AnalysisResult& expected, int threads) {
    ASSERT_EQ(got.onsets.size(), expected.onsets.size()) << threads;
    for (std::size_t i = 0; i < got.onsets.size(); ++i) {
        EXPECT_FLOAT_EQ(got.onsets[i].timestamp, expected.onsets[i].timestamp) << threads << " " << i;
        EXPECT_FLOAT_EQ(got.onsets[i].strength, expected.onsets[i].strength) << threads << " " << i;
    }
    EXPECT_DOUBLE_EQ(got.tempo, expected.tempo) << threads;
}
}  // namespace

TEST(OnsetDetector, FindsClicksOnTheirTimes) {
    const std::vector<double> times = {0.5, 0.9, 1.6, 1.85, 2.5};
    const auto result = aa::AnalyzeMono(Clicks(times, 3.0), kRate, {}, false);
    ASSERT_TRUE(result.error.empty());
    ASSERT_EQ(result.onsets.size(), times.size());
    // The time offset is set for music, whose attacks rise over some milliseconds; an attack as
    // steep as a click is reported up to 15 ms early (OnsetAccuracy holds the timing on songs).
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(result.onsets[i].timestamp, times[i], 0.015) << i;
    for (const aa::Onset& o : result.onsets) EXPECT_GT(o.strength, 0.0f);
}

TEST(OnsetDetector, NeverReportsOnsetsCloserThanTheGap) {
    std::vector<double> burst;
    for (double t = 0.3; t < 2.0; t += 0.04) burst.push_back(t);  // a roll of 25 clicks a second
    aa::AnalysisSettings settings;
    settings.minimumGap = 0.15f;
    const auto result = aa::AnalyzeMono(Clicks(burst, 2.5), kRate, settings, false);
    ASSERT_GE(result.onsets.size(), 5u);
    for (std::size_t i = 1; i < result.onsets.size(); ++i)
        EXPECT_GE(result.onsets[i].timestamp - result.onsets[i - 1].timestamp, 0.15f - 1e-4f);
}

TEST(OnsetDetector, SilenceAndQuietNoiseHaveNoOnsets) {
    EXPECT_TRUE(aa::AnalyzeMono(std::vector<float>(kRate * 2, 0.0f), kRate, {}, false).onsets.empty());
    std::vector<float> hiss = Clicks({0.0}, 2.0, 0.0f);
    std::uint32_t state = 7;
    for (float& s : hiss) {
        state = state * 1664525u + 1013904223u;
        s = 0.001f *
            (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);  // -60 dBFS, under the silence gate
    }
    EXPECT_TRUE(aa::AnalyzeMono(hiss, kRate, {}, false).onsets.empty());
}

TEST(OnsetDetector, BlockSizesDoNotChangeTheResult) {
    const std::vector<float> signal = Clicks({0.2, 0.7, 0.75, 1.3, 2.2, 2.9}, 3.2);
    const auto whole = aa::AnalyzeMono(signal, kRate, {}, false).onsets;
    for (std::size_t block : {1u, 100u, 257u, 4096u}) {
        aa::OnsetDetector detector({}, kRate);
        std::vector<aa::Onset> pieces;
        for (std::size_t pos = 0; pos < signal.size(); pos += block)
            detector.Feed(std::span(signal).subspan(pos, std::min(block, signal.size() - pos)), pieces);
        detector.Finish(pieces);
        ASSERT_EQ(pieces.size(), whole.size()) << block;
        for (std::size_t i = 0; i < whole.size(); ++i)
            EXPECT_EQ(pieces[i].timestamp, whole[i].timestamp) << block;
    }
}

TEST(OnsetDetector, RefusesUnknownMethodsAndSizes) {
    aa::AnalysisSettings bad;
    bad.method = "../../etc";
    EXPECT_EQ(aa::AnalyzeMono(Clicks({0.5}, 1.0), kRate, bad, false).error,
              "unknown onset method \"../../etc\"");
    aa::AnalysisSettings sizes;
    sizes.hopSize = 4096;  // larger than the window
    EXPECT_FALSE(aa::OnsetDetector(sizes, kRate).Valid());
    EXPECT_FALSE(aa::OnsetDetector({}, 0).Valid());
}

TEST(OnsetDetector, EveryAubioMethodRuns) {
    for (const char* method :
         {"energy", "hfc", "complex", "phase", "wphase", "specdiff", "kl", "mkl", "specflux"}) {
        aa::AnalysisSettings settings;
        settings.method = method;
        const auto result = aa::AnalyzeMono(Clicks({0.5, 1.0, 1.5}, 2.0), kRate, settings, false);
        EXPECT_TRUE(result.error.empty()) << method;
        EXPECT_FALSE(result.onsets.empty()) << method;
    }
}

TEST(OnsetDetector, PiecesOnThreadsFindWhatOnePassFinds) {
    // 70 s of clicks at uneven times, some only 40 ms apart, and a soft noise bed: seams fall
    // between and near clicks.
    std::vector<double> times;
    std::uint32_t state = 11;
    for (double t = 0.05; t < 69.5;) {
        times.push_back(t);
        state = state * 1664525u + 1013904223u;
        t += 0.04 + 0.5 * static_cast<double>(state >> 8) / 16777216.0;
    }
    std::vector<float> signal = Clicks(times, 70.0);
    for (float& s : signal) {
        state = state * 1664525u + 1013904223u;
        s += 0.003f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    aa::AnalysisSettings one;
    one.threads = 1;
    const auto whole = aa::AnalyzeMono(signal, kRate, one, true);
    ASSERT_GT(whole.onsets.size(), 100u);
    for (int threads : {2, 3, 4}) {
        aa::AnalysisSettings many;
        many.threads = threads;
        const auto pieces = aa::AnalyzeMono(signal, kRate, many, true);
        ExpectSameOnsets(pieces, whole, threads);
    }
}

TEST(OnsetDetector, InterleavedStereoFindsWhatItsMonoMixFinds) {
    // Clicks on the left, the same an instant later and softer on the right, a few seconds longer
    // than the slices the stereo is mixed in, so slices end between and inside clicks.
    std::vector<double> times;
    for (double t = 0.1; t < 29.0; t += 0.173) times.push_back(t);
    const std::vector<float> left = Clicks(times, 30.0);
    std::vector<float> stereo(left.size() * 2);
    for (std::size_t i = 0; i < left.size(); ++i) {
        stereo[2 * i] = left[i];
        stereo[2 * i + 1] = i >= 40 ? 0.5f * left[i - 40] : 0.0f;
    }
    const std::vector<float> mono = aa::MixToMono(stereo, 2);
    for (int threads : {1, 3}) {
        aa::AnalysisSettings settings;
        settings.threads = threads;
        const auto expected = aa::AnalyzeMono(mono, kRate, settings, true);
        const auto got = aa::AnalyzeInterleaved(stereo, 2, kRate, settings, true);
        ASSERT_GT(expected.onsets.size(), 100u);
        ExpectSameOnsets(got, expected, threads);
        EXPECT_DOUBLE_EQ(got.tempoConfidence, expected.tempoConfidence) << threads;
    }
}

// A soft attack over a loud, bright held tone rises little in every band, but far above the
// flux around it: it is found, and the held tone alone gives its start and nothing else.
TEST(OnsetDetector, FindsSoftAttacksOverAHeldBrightTone) {
    const std::vector<double> attacks = {0.5, 1.0, 1.5, 2.0, 2.5};
    for (float gain : {0.0f, 0.015f}) {
        std::vector<float> signal = Clicks(attacks, 3.0, gain);
        for (std::size_t i = 0; i < signal.size(); ++i) {  // 70 harmonics of 220 Hz, up to 15 kHz
            const double t = static_cast<double>(i) / kRate;
            double v = 0;
            for (int h = 1; h <= 70; ++h) v += std::sin(2 * M_PI * 220.0 * h * t + h * h) / std::sqrt(h);
            signal[i] += static_cast<float>(0.05 * v * std::min(1.0, t / 0.2));
        }
        const auto found = aa::AnalyzeMono(signal, kRate, {}, false).onsets;
        std::vector<double> times;
        for (const aa::Onset& o : found) times.push_back(o.timestamp);
        const std::size_t expected = gain > 0.0f ? attacks.size() + 1 : 1;
        ASSERT_EQ(found.size(), expected) << "gain " << gain << ": " << ::testing::PrintToString(times);
        EXPECT_LT(found[0].timestamp, 0.05);  // the tone's own start
        for (std::size_t i = 1; i < expected; ++i)
            EXPECT_NEAR(found[i].timestamp, attacks[i - 1], 0.015) << i;
    }
}

// Legato steps of a held lead with a vibrato (and the tremolo many presets add) change neither
// its level nor its spectrum's shape, only where its partials are. The pitch novelty adds to each
// step and to nothing else: a vibrato of up to half a semitone each way, swinging through the same
// bands every cycle, leaves the onsets of the held tone exactly as the flux alone finds them.
TEST(OnsetDetector, PitchNoveltyAddsToLegatoStepsAndNotToAVibrato) {
    const std::vector<double> starts = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
    const std::vector<int> semitones = {0, 1, 3, 2, 0, -2};  // semitone and tone steps, up and down
    aa::AnalysisSettings fluxOnly;
    fluxOnly.pitchWeight = 0.0f;
    const auto strengthNear = [](const std::vector<aa::Onset>& onsets, double time) {
        for (const aa::Onset& o : onsets)
            // A step this sharp reaches the window's far end first: reported up to 25 ms early.
            if (std::abs(o.timestamp - time) < 0.03) return o.strength;
        return 0.0f;
    };
    for (double depth : {0.2, 0.5}) {
        for (double tremolo : {0.0, 0.3}) {
            const std::vector<float> held = LegatoLead({0.0}, {0}, 6.0, depth, tremolo);
            const auto with = aa::AnalyzeMono(held, kRate, {}, false).onsets;
            const auto without = aa::AnalyzeMono(held, kRate, fluxOnly, false).onsets;
            ASSERT_EQ(with.size(), without.size()) << depth << " " << tremolo;
            for (std::size_t i = 0; i < with.size(); ++i) {
                EXPECT_FLOAT_EQ(with[i].timestamp, without[i].timestamp)
                    << depth << " " << tremolo << " " << i;
                EXPECT_FLOAT_EQ(with[i].strength, without[i].strength) << depth << " " << tremolo << " " << i;
            }

            const std::vector<float> steps = LegatoLead(starts, semitones, 6.0, depth, tremolo);
            const auto found = aa::AnalyzeMono(steps, kRate, {}, false).onsets;
            const auto fluxFound = aa::AnalyzeMono(steps, kRate, fluxOnly, false).onsets;
            for (std::size_t i = 1; i < starts.size(); ++i) {
                const float a = strengthNear(found, starts[i]), b = strengthNear(fluxFound, starts[i]);
                EXPECT_GT(a, 1.1f * b) << depth << " " << tremolo << " step " << i;
                EXPECT_GT(a, 0.1f) << depth << " " << tremolo << " step " << i;
            }
        }
    }
}

// Notes out of silence: the pitch novelty, taken from a couple of frames later, peaks while the
// silence gate still holds the frame; the note must still be found, on its time.
TEST(OnsetDetector, FindsTonalNotesOutOfSilence) {
    const std::vector<double> starts = {0.5, 1.3, 2.1};
    std::vector<float> signal(static_cast<std::size_t>(3.0 * kRate), 0.0f);
    for (double start : starts) {
        const auto first = static_cast<std::size_t>(start * kRate);
        for (std::size_t i = 0; i < static_cast<std::size_t>(0.5 * kRate); ++i) {
            const double t = static_cast<double>(i) / kRate;
            double v = 0;
            for (int h = 1; h <= 6; ++h) v += std::sin(2 * M_PI * 330.0 * h * t) / h;
            signal[first + i] = static_cast<float>(0.02 * v * std::min(1.0, t / 0.002) * std::exp(-t / 0.1));
        }
    }
    std::vector<double> times;
    for (const aa::Onset& o : aa::AnalyzeMono(signal, kRate, {}, false).onsets) times.push_back(o.timestamp);
    ASSERT_EQ(times.size(), starts.size()) << ::testing::PrintToString(times);
    // Up to 25 ms early: a step from silence reaches the window's far end first.
    for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(times[i], starts[i], 0.025) << i;
}

// The pitch novelty's reference spans a vibrato cycle: pieces on threads still settle within
// their lead-in and give the one pass's onsets and tempo.
TEST(OnsetDetector, PiecesOnThreadsFindWhatOnePassFindsInALegatoMelody) {
    std::vector<double> starts;
    std::vector<int> semitones;
    std::uint32_t state = 5;
    int pitch = 0;
    for (double t = 0.0; t < 34.0; t += 0.25 * (1 + static_cast<int>(state >> 29))) {
        state = state * 1664525u + 1013904223u;
        starts.push_back(t);
        pitch = std::clamp(pitch + static_cast<int>(state >> 29) - 3, -7, 9);
        semitones.push_back(pitch);
    }
    const std::vector<float> signal = LegatoLead(starts, semitones, 35.0, 0.4);
    aa::AnalysisSettings one;
    one.threads = 1;
    const auto whole = aa::AnalyzeMono(signal, kRate, one, true);
    ASSERT_GT(whole.onsets.size(), 40u);
    for (int threads : {2, 3}) {
        aa::AnalysisSettings many = one;
        many.threads = threads;
        const auto pieces = aa::AnalyzeMono(signal, kRate, many, true);
        ExpectSameOnsets(pieces, whole, threads);
    }
}
