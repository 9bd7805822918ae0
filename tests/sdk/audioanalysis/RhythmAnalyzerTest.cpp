/*
 * Exercises the analyser's worker from the caller's side: Analyze starts it, IsDone and Progress
 * are polled, and onsets are read from the data object Analyze returned. That object is handed out
 * before the analysis has to be over, so the tests wait before counting on its contents, except
 * where an empty clip or Stop ends the work at once. Expected results come from a direct
 * AnalyzeMono call or from known click times. The last test checks how a clip is cut into blocks
 * and needs no worker.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Signals.h"
#include "audioanalysis/RhythmAnalyzer.h"

namespace aa = sdk::audioanalysis;
using analysistest::kRate;

namespace {

// Gives up after 60000 sleeps, at least 60 s, without failing the test; a worker that hangs shows
// in the caller's next checks.
void WaitUntilDone(const aa::RhythmAnalyzer& analyzer) {
    for (int i = 0; i < 60000 && !analyzer.IsDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Writes each sample to both channels, so AnalyzeMono on the same `mono` can serve as the expected
// result.
engine::audio::ClipPtr StereoClip(const std::vector<float>& mono) {
    auto clip = std::make_shared<engine::audio::AudioClip>();
    clip->name = "clicks";
    clip->channels = 2;
    clip->sampleRate = kRate;
    for (float s : mono) clip->samples.insert(clip->samples.end(), {s, s});
    return clip;
}

}  // namespace

TEST(RhythmAnalyzer, WorkerFindsWhatTheWholeAnalysisFinds) {
    const std::vector<float> mono = analysistest::Metronome(128.0, 20.0);
    const auto expected = aa::AnalyzeMono(mono, kRate, {}, true);
    aa::RhythmAnalyzer analyzer;
    const auto data = analyzer.Analyze(StereoClip(mono), 5.0f);
    float lastProgress = 0.0f;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A worker that finishes before the first pass leaves nothing to check here; while polled,
    // progress may stand still but not fall.
    while (!analyzer.IsDone() && std::chrono::steady_clock::now() < deadline) {
        const float p = analyzer.Progress();
        EXPECT_GE(p, lastProgress);
        EXPECT_LE(p, 1.0f);
        lastProgress = p;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(analyzer.IsDone()) << "the worker did not finish within 60 s";
    EXPECT_FLOAT_EQ(analyzer.Progress(), 1.0f);
    const std::vector<aa::Onset> all = data->GetOnsets(0.0f, 20.0f);
    ASSERT_EQ(all.size(), expected.onsets.size());
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].timestamp, expected.onsets[i].timestamp);
    EXPECT_FLOAT_EQ(data->AnalysedLength(), 20.0f);
    EXPECT_FLOAT_EQ(data->Tempo(), static_cast<float>(expected.tempo));
}

TEST(RhythmAnalyzer, ReadsOnsetsBetweenTwoTimes) {
    aa::RhythmAnalyzer analyzer;
    const std::vector<float> mono = analysistest::Clicks({0.5, 1.0, 1.5, 2.0, 2.5}, 3.0);
    const auto data = analyzer.Analyze(mono, 1, kRate);
    WaitUntilDone(analyzer);
    const std::vector<aa::Onset> all = data->GetOnsets(0.0f, 3.0f);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(data->OnsetCount(), 5u);
    // The start is included and the end excluded.
    const std::vector<aa::Onset> middle = data->GetOnsets(all[1].timestamp, all[3].timestamp);
    // The bounds are reported times rather than 1.0 and 2.0, as a click may be reported up to 15
    // ms early and slip across a fixed bound.
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_EQ(middle[0].timestamp, all[1].timestamp);
    EXPECT_EQ(middle[1].timestamp, all[2].timestamp);
    EXPECT_NEAR(middle[0].timestamp, 1.0f, 0.015f);
    EXPECT_TRUE(data->GetOnsets(2.0f, 1.0f).empty());
}

TEST(RhythmAnalyzer, EmptyClipIsDoneAtOnce) {
    aa::RhythmAnalyzer analyzer;
    const auto data = analyzer.Analyze(std::make_shared<engine::audio::AudioClip>(), 5.0f);
    // There is no wait before this: with no samples, the analysis must already count as done when
    // Analyze returns.
    EXPECT_TRUE(analyzer.IsDone());
    EXPECT_EQ(data->OnsetCount(), 0u);
    EXPECT_FLOAT_EQ(analyzer.Progress(), 1.0f);
    EXPECT_TRUE(analyzer.Analyze(nullptr)->GetOnsets(0, 100).empty());
}

TEST(RhythmAnalyzer, StopKeepsWhatWasFoundAndANewAnalysisReplacesTheOld) {
    aa::RhythmAnalyzer analyzer;
    auto silence = std::make_shared<engine::audio::AudioClip>();
    silence->channels = 1;
    silence->sampleRate = kRate;
    silence->samples.assign(static_cast<std::size_t>(kRate) * 300, 0.0f);  // 5 minutes
    const auto first = analyzer.Analyze(silence, 5.0f);
    analyzer.Stop();
    // Done means that the work has ended, not that the clip was covered, so progress stays below 1
    // after a Stop.
    EXPECT_TRUE(analyzer.IsDone());
    EXPECT_LT(first->AnalysedLength(), 300.0f);
    EXPECT_LT(analyzer.Progress(), 1.0f);
    const auto second = analyzer.Analyze(StereoClip(analysistest::Clicks({0.5}, 1.0)), 5.0f);
    WaitUntilDone(analyzer);
    // Compares the pointers: a new analysis gets its own data object, and `first` is not reused
    // for it.
    EXPECT_NE(first, second);
    EXPECT_EQ(second->OnsetCount(), 1u);
}

TEST(RhythmAnalyzer, AnalysesTheInitialLengthFirstThenSecondBySecond) {
    using Blocks = std::vector<std::size_t>;
    const struct {
        std::size_t frames;
        float initial;
        Blocks blocks;
    } cases[] = {
        {12500, 5.0f, {5000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 500}},
        {3000, 5.0f, {3000}},             // shorter than the initial length: one block
        {2500, 0.0f, {1000, 1000, 500}},  // at least a second first
        {0, 5.0f, {}},
    };
    // The first case at 1000 frames a second: 5 s give 5000, seven whole seconds follow, and the
    // last 500 frames form a short block.
    for (const auto& c : cases)
        EXPECT_EQ(aa::AnalysisBlocks(c.frames, 1000, c.initial), c.blocks) << c.frames;
    EXPECT_TRUE(aa::AnalysisBlocks(100, 0, 5.0f).empty());
    // 1e30 s is far more frames than a size_t can hold; the first block must still come out as the
    // clip's 100 frames.
    EXPECT_EQ(aa::AnalysisBlocks(100, 10, 1e30f), Blocks{100});
}
