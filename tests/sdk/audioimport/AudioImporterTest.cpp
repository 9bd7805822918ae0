/*
 * Runs AudioImporter on fixture files and checks what a caller can observe: the done flag, the
 * error text, the finished clip and the OnLoaded callback. The tests that follow an import to its
 * end call Import, let RunFrames pump Update until the importer is done or reports an error, and
 * then read the results. One test instead destroys the importer straight after Import. The
 * sample-rate rule and the naming of clips are plain functions, separate from the importer, so
 * they are also tested without one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "audioimport/AudioImporter.h"
#include "audioimport/ImportRules.h"

namespace sdk::audioimport {
namespace {

std::string Fixture(const std::string& name) { return std::string(AUDIO_FIXTURES) + "/" + name; }

// The main loop: one Update a "frame" until the import is done or has failed.
void RunFrames(AudioImporter& importer) {
    // The limit keeps a stuck import from hanging the run. After 30 seconds the function just
    // returns, and the caller's own expectations on the importer's state report the failure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        importer.Update();
        // Both outcomes have to end the loop: a broken file never becomes done, so waiting for
        // IsDone() alone would use up the whole 30 seconds.
        if (importer.IsDone() || !importer.Error().empty()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(AudioImporter, DeliversTheClipNamedAfterTheFileOnTheMainThread) {
    AudioImporter importer;
    int calls = 0;
    engine::audio::ClipPtr delivered;
    const auto mainThread = std::this_thread::get_id();
    importer.OnLoaded([&](engine::audio::ClipPtr clip) {
        ++calls;
        delivered = clip;
        // Compares the thread running the callback with the one that calls Update, so a delivery
        // made directly from a worker thread would fail here.
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
    });
    importer.Import(Fixture("My Tune.mp3"));
    EXPECT_FALSE(importer.IsDone());
    RunFrames(importer);
    ASSERT_TRUE(importer.IsDone()) << importer.Error();
    importer.Update();  // delivered once only
    EXPECT_EQ(calls, 1);
    ASSERT_NE(delivered, nullptr);
    // The callback and Clip() have to hand out the same clip object, so the pointers themselves
    // are compared.
    EXPECT_EQ(delivered, importer.Clip());
    EXPECT_EQ(delivered->name, "My Tune");
    EXPECT_EQ(delivered->sampleRate, 48000);
    // One frame at 48000 Hz lasts about 0.00002 s, so this tolerance allows for rounding but not
    // for a single frame too many or too few.
    EXPECT_NEAR(delivered->Length(), 2.0, 1e-9);
    EXPECT_TRUE(importer.Error().empty());
    EXPECT_FALSE(importer.IsBusy());
}

// A fixture, the rate its decoded clip must report, and whether CheckSampleRate accepts that rate.
struct RateCase {
    const char* file;
    int rate;
    bool accepted;
};

class SampleRateRule : public testing::TestWithParam<RateCase> {};

// A low rate does not make the import itself fail: the 22050 Hz file must also reach IsDone() with
// its own rate kept. The refusal comes afterwards, from CheckSampleRate on the finished clip,
// where an empty verdict means accepted.
TEST_P(SampleRateRule, AcceptsFrom44100HzAndRefusesBelowWithTheMessage) {
    AudioImporter importer;
    importer.Import(Fixture(GetParam().file));
    RunFrames(importer);
    ASSERT_TRUE(importer.IsDone()) << importer.Error();
    EXPECT_EQ(importer.Clip()->sampleRate, GetParam().rate);
    const std::string verdict = CheckSampleRate(*importer.Clip());
    if (GetParam().accepted) {
        EXPECT_EQ(verdict, "");
    } else {
        // The text is written out here, while the boundary test compares with the constant, so a
        // change to the constant's wording shows up in this test.
        EXPECT_EQ(verdict, "Unsupported audio. Please make sure your song has the sample rate from 44100Hz.");
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SampleRateRule,
                         testing::Values(RateCase{"stereo44_tagged.mp3", 44100, true},
                                         RateCase{"mono48.mp3", 48000, true},
                                         RateCase{"mono22050.mp3", 22050, false},
                                         RateCase{"mono32000.mp3", 32000, false}));

TEST(ImportRules, TheBoundaryIs44100) {
    engine::audio::AudioClip clip;
    // Nothing but the rate is set, so the verdict has to come from that field, without samples or
    // a name.
    clip.sampleRate = 44099;
    EXPECT_EQ(CheckSampleRate(clip), kUnsupportedSampleRateMessage);
    clip.sampleRate = 44100;
    EXPECT_EQ(CheckSampleRate(clip), "");
    EXPECT_EQ(ClipNameForPath("/home/me/Music/My Tune.mp3"), "My Tune");
    // Just the last extension is cut off: "a.b.mp3" keeps its first dot and becomes "a.b".
    EXPECT_EQ(ClipNameForPath("a.b.mp3"), "a.b");
    EXPECT_EQ(ClipNameForPath("noext"), "noext");
}

class BrokenFile : public testing::TestWithParam<const char*> {};

// Failure has to show in all four places at once: not done, an error text, no clip and no
// callback.
TEST_P(BrokenFile, FailsWithATextAndNeverBecomesDone) {
    AudioImporter importer;
    bool notified = false;
    importer.OnLoaded([&](engine::audio::ClipPtr) { notified = true; });
    importer.Import(Fixture(GetParam()));
    RunFrames(importer);
    EXPECT_FALSE(importer.IsDone());
    EXPECT_FALSE(importer.Error().empty());
    EXPECT_EQ(importer.Clip(), nullptr);
    EXPECT_FALSE(notified);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BrokenFile, testing::Values("empty.mp3", "text.mp3", "missing.mp3"));

// What is not MP3 audio by its content or is no regular file fails like any broken file: a WAV
// renamed to .mp3 once "imported" as a few hundredths of a second, and a FIFO would block.
TEST(AudioImporter, RefusesAWavNamedMp3AndWhatIsNoFile) {
    const auto dir =
        std::filesystem::path(testing::TempDir()) / ("ravlune-import-not-mp3-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(Fixture("clicks.wav"), dir / "song.mp3",
                               std::filesystem::copy_options::overwrite_existing);
    // mkfifo fails if the path already exists, so a pipe left in the folder is removed first.
    // Removing a path that is not there is no error.
    std::filesystem::remove(dir / "pipe.mp3");
    ASSERT_EQ(::mkfifo((dir / "pipe.mp3").c_str(), 0600), 0);
    for (const char* name : {"song.mp3", "pipe.mp3"}) {
        AudioImporter importer;
        bool notified = false;
        importer.OnLoaded([&](engine::audio::ClipPtr) { notified = true; });
        importer.Import((dir / name).string());
        RunFrames(importer);
        EXPECT_FALSE(importer.IsDone()) << name;
        EXPECT_FALSE(notified) << name;
        EXPECT_EQ(importer.Clip(), nullptr) << name;
        // The first letter picks the expected reason: "song.mp3" is a regular file with the wrong
        // content, "pipe.mp3" is refused for being no file.
        EXPECT_NE(importer.Error().find(name[0] == 's' ? "not MP3 audio" : "not a file"), std::string::npos)
            << name << ": " << importer.Error();
    }
    std::filesystem::remove_all(dir);
}

TEST(AudioImporter, DeliversSixteenBitClipsWhenAskedTo) {
    AudioImporter importer(engine::audio::SampleFormat::Int16);
    importer.Import(Fixture("stereo44_tagged.mp3"));
    RunFrames(importer);
    ASSERT_TRUE(importer.IsDone()) << importer.Error();
    EXPECT_EQ(importer.Clip()->Format(), engine::audio::SampleFormat::Int16);
    // Two seconds at the file's 44100 Hz make 88200 frames; the sample format changes how samples
    // are stored, not how many there are.
    EXPECT_EQ(importer.Clip()->Frames(), 88200);
}

TEST(AudioImporter, ASecondImportReplacesTheFirst) {
    AudioImporter importer;
    std::vector<std::string> names;
    importer.OnLoaded([&](engine::audio::ClipPtr clip) { names.push_back(clip->name); });
    importer.Import(Fixture("stereo44_tagged.mp3"));
    // No Update runs between the two calls, so the first import had no chance to be delivered
    // before it was replaced.
    importer.Import(Fixture("mono48.mp3"));
    RunFrames(importer);
    // RunFrames stops at the first completion. These extra frames give a late result of the
    // replaced import the chance to appear, which would add a second name.
    for (int i = 0; i < 5; ++i) importer.Update();
    EXPECT_EQ(names, std::vector<std::string>{"mono48"});
}

TEST(AudioImporter, CanBeDestroyedWhileDecoding) {
    // The sanitizers check that the worker outlives nothing it uses; nothing is delivered late.
    bool notified = false;
    // The flag is declared outside the loop, so it outlives each importer, and a callback from any
    // round still shows in the final check.
    for (int i = 0; i < 3; ++i) {
        AudioImporter importer;
        importer.OnLoaded([&](engine::audio::ClipPtr) { notified = true; });
        importer.Import(Fixture("stereo44_tagged.mp3"));
        EXPECT_FALSE(importer.IsDone());  // only Update() completes an import
    }
    EXPECT_FALSE(notified);
}

}  // namespace
}  // namespace sdk::audioimport
