// Onset accuracy on short songs rendered from MIDI, whose note-on times are the truth
// (made by tools/onsetcorpus; see docs/onset-analysis.md).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "OnsetScore.h"
#include "audioanalysis/RhythmAnalyzer.h"
#include "engine/audio/Mp3Decoder.h"

namespace aa = sdk::audioanalysis;

namespace {

struct Truth {
    double bpm = 0;
    std::vector<double> onsets;
};

// Reads a word and the tempo, then onset times in seconds until something is not a number: "bpm
// 120 0.5 1.0" gives 120 and two onsets. A file that cannot be opened, or whose head does not
// parse, gives no onsets, which the test catches by asking for more than 20.
Truth ReadTruth(const std::string& path) {
    Truth truth;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return truth;
    // Seven characters and the terminator: the width in %7s must stay one below this size.
    char word[8] = {};
    if (std::fscanf(f, "%7s %lf", word, &truth.bpm) == 2)
        for (double t; std::fscanf(f, "%lf", &t) == 1;) truth.onsets.push_back(t);
    std::fclose(f);
    return truth;
}

// The parameter is a file stem; each one needs an .mp3 and an .onsets file among the fixtures.
class OnsetAccuracy : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(OnsetAccuracy, FindsTheNotesOfTheSong) {
    const std::string stem = std::string(RAVLUNE_TEST_FIXTURES) + "/" + GetParam();
    const Truth truth = ReadTruth(stem + ".onsets");
    ASSERT_GT(truth.onsets.size(), 20u);
    const engine::audio::DecodeResult decoded = engine::audio::DecodeMp3File(stem + ".mp3");
    ASSERT_TRUE(decoded.Ok()) << decoded.error;

    // The game's path: the analyser's worker, polled until done.
    aa::RhythmAnalyzer analyzer;
    const auto data = analyzer.Analyze(decoded.clip, 5.0f);
    for (int i = 0; i < 60000 && !analyzer.IsDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(analyzer.IsDone());
    EXPECT_FLOAT_EQ(analyzer.Progress(), 1.0f);

    std::vector<double> found;
    for (const aa::Onset& o : data->GetOnsets(0.0f, static_cast<float>(decoded.clip->Length())))
        found.push_back(o.timestamp);
    const onsetcorpus::OnsetScore within50 = onsetcorpus::ScoreOnsets(truth.onsets, found, 0.050);
    const onsetcorpus::OnsetScore within25 = onsetcorpus::ScoreOnsets(truth.onsets, found, 0.025);
    EXPECT_GE(within50.fMeasure, 0.95) << "precision " << within50.precision << " recall " << within50.recall;
    EXPECT_GE(within25.fMeasure, 0.90) << "precision " << within25.precision << " recall " << within25.recall;
    // A constant lag of 15 ms would still match within 25 ms and leave both F-measures high; the
    // mean offset is what shows it.
    EXPECT_LT(std::abs(within25.meanOffset), 0.010);
    EXPECT_NEAR(data->Tempo(), truth.bpm, truth.bpm * 0.01);
    for (std::size_t i = 1; i < found.size(); ++i)
        EXPECT_GE(found[i] - found[i - 1], analyzer.Settings().minimumGap - 1e-4);

    // The analyze command's whole-clip analysis in pieces finds the same, the onsets added from
    // the song's grid once it is all in included.
    const aa::AnalysisResult whole = aa::AnalyzeInterleaved(
        decoded.clip->samples, decoded.clip->channels, decoded.clip->sampleRate, analyzer.Settings(), true);
    // GetOnsets leaves out its end time, so the extra second takes in an onset reported right at
    // the clip's end, which the whole-clip result would also hold.
    const std::vector<aa::Onset> all =
        data->GetOnsets(0.0f, static_cast<float>(decoded.clip->Length()) + 1.0f);
    ASSERT_EQ(all.size(), whole.onsets.size());
    // Exact equality on purpose: both ways use the same settings and must agree to the last bit,
    // not just within a tolerance.
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].timestamp, whole.onsets[i].timestamp) << i;
}

INSTANTIATE_TEST_SUITE_P(RenderedSongs, OnsetAccuracy,
                         ::testing::Values("percussive-clean", "percussive-noisy", "plucked-clean",
                                           "plucked-noisy", "pads-clean", "pads-noisy"),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // percussive-clean is listed as percussive_clean; the fixture path
                             // still uses the dash.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });
