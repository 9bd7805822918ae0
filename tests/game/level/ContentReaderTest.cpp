// The level loader: charts from the data folder (and the resources for local songs), the
// failure paths, and levels built from an analysis.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "ChartWriter.h"
#include "chart/NoteGeneration.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/testing/Harness.h"
#include "level/ContentReader.h"

using namespace engine;

namespace {

// The shipped resources are needed here because one test loads the chart of a local song from
// them.
testkit::HarnessOptions Options() {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    return o;
}

// A chart at 120 BPM (480 ticks a beat) with an Easy tab of notes on the given beats.
void WriteChart(const std::string& path, std::vector<std::uint32_t> beats, double bpm = 120) {
    chartwriter::WriterTab easy{"Easy", {}};
    // The first value is the note's tick: beat 4 becomes tick 1920, which is 2.0 s at 120 BPM.
    for (auto b : beats) easy.notes.push_back({b * 480, 120, 60, 100});
    std::string error;
    // A failed ASSERT leaves only this helper, not the test that called it, so the test would go
    // on without its chart.
    ASSERT_TRUE(chartwriter::WriteChartFile(path, 480, {{0, bpm}}, {easy}, error)) << error;
}

// The analysis runs on a worker thread: step frames until it reports, with a wall-clock deadline.
bool StepUntilDone(testkit::Harness& h, const bool& done) {
    // The flag is taken by reference, as the completion callback sets the caller's variable while
    // the frames are stepped; a copy would stay false until the deadline.
    return h.StepUntil([&] { return done; }, testkit::kWorkerDeadline);
}

ContentReader* MakeReader() { return World::CreateGameObject("Loader")->AddComponent<ContentReader>(); }

// With one channel each sample is one frame, so the clip's length in seconds is the sample count
// divided by the rate.
engine::audio::ClipPtr Clip(std::vector<float> mono, int rate = 44100) {
    auto c = std::make_shared<engine::audio::AudioClip>();
    c->name = "test";
    c->channels = 1;
    c->sampleRate = rate;
    c->samples = std::move(mono);
    return c;
}

}  // namespace

TEST(ContentReader, LoadsTheChartOfADownloadedSongAndLogsIt) {
    testkit::Harness h(Options());
    WriteChart(Platform::PersistentDataPath() + "/song.bin", {1, 2, 4});
    ContentReader* r = MakeReader();
    // Capture starts right before the load, so that the first captured line is the loader's own.
    log::StartCapture();
    bool loaded = false;
    r->LoadLevel(
        "song", [&] { loaded = true; }, [](std::string e) { FAIL() << e; }, false);
    // No frame has been stepped since the call: LoadLevel runs its callback before it returns, and
    // the other tests count on that too.
    ASSERT_TRUE(loaded);
    // Beats 1, 2 and 4 at half a second each give notes at 0.5, 1.0 and 2.0 s.
    ASSERT_EQ(r->LevelData().size(), 3u);
    EXPECT_FLOAT_EQ(r->LevelData()[0].timeAppear, 0.5f);
    EXPECT_FLOAT_EQ(r->LevelData()[2].timeAppear, 2.0f);
    EXPECT_FLOAT_EQ(r->Tempo(), 120);
    auto lines = log::Captured();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], ">>>>>>>>>>>>>>>>>Level loaded<<<<<<<<<<<<<<<<<<");
    EXPECT_EQ(lines[1], "Total notes: 3");
    EXPECT_EQ(lines[2], "bpm: 120");
}

TEST(ContentReader, AnEmptyChartIsAnEmptyLevelWithItsTempo) {
    testkit::Harness h(Options());
    WriteChart(Platform::PersistentDataPath() + "/empty.bin", {}, 96);
    ContentReader* r = MakeReader();
    // A placeholder note, so that an empty list afterwards shows the load cleared it.
    r->LevelData().push_back({});
    bool loaded = false;
    r->LoadLevel(
        "empty", [&] { loaded = true; }, [](std::string e) { FAIL() << e; }, false);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(r->LevelData().empty());
    EXPECT_FLOAT_EQ(r->Tempo(), 96);
}

TEST(ContentReader, MissingChartsAndBadCharts) {
    testkit::Harness h(Options());
    ContentReader* r = MakeReader();
    // Gives the reader a known state, one note at 120 BPM, against which the failures below are
    // checked.
    WriteChart(Platform::PersistentDataPath() + "/first.bin", {1});
    r->LoadLevel(
        "first", [] {}, [](std::string) {}, false);
    ASSERT_EQ(r->LevelData().size(), 1u);

    std::string error;
    bool loaded = false;
    r->LoadLevel(
        "never-downloaded", [&] { loaded = true; }, [&](std::string e) { error = e; }, false);
    EXPECT_EQ(error, "Data does not exist");
    EXPECT_FALSE(loaded);

    // A local song without any chart keeps the previous level and tempo.
    r->LoadLevel(
        "no-chart-anywhere", [&] { loaded = true; }, [&](std::string e) { error = e; }, true);
    // The flag was still false after the failed download, so this call set it: a local song
    // without a chart counts as loaded, and only the level and tempo show that nothing was read.
    EXPECT_TRUE(loaded);
    EXPECT_EQ(r->LevelData().size(), 1u);
    EXPECT_FLOAT_EQ(r->Tempo(), 120);

    // A name from content never reaches outside the data folder.
    error.clear();
    // The name is refused with the same message as a missing file, although first.bin does exist
    // inside the folder.
    r->LoadLevel(
        "../first", [] {}, [&](std::string e) { error = e; }, false);
    EXPECT_EQ(error, "Data does not exist");

    { std::ofstream(Platform::PersistentDataPath() + "/broken.bin") << "MThd nonsense"; }
    // Capture starts again, so the message searched for below can only come from this load.
    log::StartCapture();
    error.clear();
    // The file exists, so this failure comes from reading its content and not from looking it up.
    r->LoadLevel(
        "broken", [] { FAIL(); }, [&](std::string e) { error = e; }, false);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(log::CapturedContains(error)) << "the library's message is logged as it is";
    EXPECT_EQ(r->LevelData().size(), 1u);
}

// A chart name in the data folder may hold anything a broken download or another program left
// there: only a regular file of a chart's size is read, and the error says what was found.
TEST(ContentReader, OnlyASmallRegularFileIsReadAsAChart) {
    using Lumetra::ContentReader::kMaxChartFileBytes;
    testkit::Harness h(Options());
    const std::string d = Platform::PersistentDataPath() + "/";
    WriteChart(d + "good.bin", {1, 2});
    std::filesystem::create_directories(d + "folder.bin");
    // Opening a pipe for reading normally blocks until someone writes to it, so a loader that
    // opened it before checking its kind would hang the game here.
    ASSERT_EQ(::mkfifo((d + "pipe.bin").c_str(), 0644), 0);
    std::ofstream(d + "huge.bin", std::ios::binary).close();
    // One byte over the limit, the smallest size that has to be refused.
    std::filesystem::resize_file(d + "huge.bin", kMaxChartFileBytes + 1);  // sparse: no disk used
    // The folder is tried as a local song too: something unreadable under the chart's name is an
    // error even there, unlike a chart that is simply absent.
    const struct {
        const char* song;
        bool local;
        std::string error;  // empty: loads
    } cases[] = {
        {"good", false, ""},
        {"absent", false, "Data does not exist"},
        {"folder", false, d + "folder.bin: not a regular file"},
        {"folder", true, d + "folder.bin: not a regular file"},
        {"pipe", false, d + "pipe.bin: not a regular file"},
        {"huge", false,
         d + "huge.bin: too large: " + std::to_string(kMaxChartFileBytes + 1) + " bytes, the limit is " +
             std::to_string(kMaxChartFileBytes)},
    };
    ContentReader* r = MakeReader();
    for (const auto& c : cases) {
        // Five placeholder notes are put in before each case, so the count tells the outcomes
        // apart: 2 after the good chart, 5 where a failure left the list untouched.
        r->LevelData().assign(5, {});
        bool loaded = false;
        std::string error;
        r->LoadLevel(
            c.song, [&] { loaded = true; }, [&](std::string e) { error = std::move(e); }, c.local);
        EXPECT_EQ(error, c.error) << c.song;
        // Checks that the success callback runs exactly in the cases without an error, so a
        // failure never reports both.
        EXPECT_EQ(loaded, c.error.empty()) << c.song;
        EXPECT_EQ(r->LevelData().size(), c.error.empty() ? 2u : 5u)
            << c.song << ": a failure keeps the level";
    }
}

// Nothing is written to the data folder here, so the chart has to come from the resources. The
// bounds are loose because the chart is shipped content and may be edited.
TEST(ContentReader, LocalSongsFindTheirChartInTheResources) {
    testkit::Harness h(Options());
    ContentReader* r = MakeReader();
    bool loaded = false;
    r->LoadLevel(
        "firstlight", [&] { loaded = true; }, [](std::string e) { FAIL() << e; }, true);
    EXPECT_TRUE(loaded);
    EXPECT_GT(r->LevelData().size(), 10u);
    EXPECT_GT(r->Tempo(), 0);
}

TEST(ContentReader, AnalysisBuildsTheLevelAndAChartReplacesIt) {
    testkit::Harness h(Options());
    ContentReader* r = MakeReader();
    // Four drum-like hits (decaying noise bursts) on silence, 0.6 s apart: far enough apart for the
    // level to keep every one.
    std::vector<float> pcm(44100 * 3, 0.0f);
    // A fixed seed makes the noise the same on every run. The multiplication below overflows on
    // purpose, which is well defined for unsigned numbers.
    std::uint32_t noise = 12345;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4410; ++i) {
            noise = noise * 1664525u + 1013904223u;
            // The shift leaves 24 bits, 0 to 16777215; dividing by 8388608 gives 0 to just under
            // 2, and subtracting 1 centres it on zero.
            float white = static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
            // 26460 samples are 0.6 s at 44100 Hz, so hit k starts at 0.6 + 0.6 k seconds. The
            // last one ends at sample 110250, within the 132300 of the buffer. Each hit fades by a
            // factor of e every 900 samples, to under one percent at its end.
            pcm[static_cast<std::size_t>(26460 + k * 26460 + i)] = 0.6f * white * std::exp(-i / 900.0f);
        }
    std::vector<float> progress;
    bool done = false;
    r->AnalyzeSong(
        Clip(pcm), [&](float p) { progress.push_back(p); }, [&] { done = true; });
    ASSERT_TRUE(StepUntilDone(h, done));
    ASSERT_EQ(r->LevelData().size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(r->LevelData()[k].timeAppear, 0.6 + 0.6 * k, 0.03);
    for (float p : progress) EXPECT_TRUE(p >= 0 && p <= 1);
    // No chart has been loaded into this reader yet, so the tempo is still at its starting value.
    EXPECT_FLOAT_EQ(r->Tempo(), 0) << "an analysis leaves the chart tempo alone";

    WriteChart(Platform::PersistentDataPath() + "/after.bin", {3});
    r->LoadLevel(
        "after", [] {}, [](std::string e) { FAIL() << e; }, false);
    // The four notes of the analysis are gone; had the chart been appended, there would be five.
    ASSERT_EQ(r->LevelData().size(), 1u) << "the list is cleared first";

    // Has to be reset before the second analysis, or the wait would end at once on the old value.
    done = false;
    // One second of silence, with no progress callback, which the reader accepts. The one note of
    // the chart has to go even though nothing takes its place.
    r->AnalyzeSong(Clip(std::vector<float>(44100, 0.0f)), nullptr, [&] { done = true; });
    ASSERT_TRUE(StepUntilDone(h, done));
    EXPECT_TRUE(r->LevelData().empty()) << "silence has no onsets, and still completes";
}
