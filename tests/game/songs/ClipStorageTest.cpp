// Audio clip storage: resource songs, files of the data folder, the player's own files, and the
// cache rule that decides whether a song must be fetched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SongsTestSupport.h"
#include "audioimport/AudioImporter.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/graphics/UI.h"
#include "songs/SongCache.h"
#include "songs/SongMetaData.h"
#include "songs/SongStorage.h"

using namespace songs_test;
using engine::testkit::Harness;
using engine::testkit::kWorkerDeadline;

namespace {
// Records how a load ended. The callbacks are counted, not flagged, so that one called twice shows
// up as 2. They hold a pointer to this object, so an Outcome must stay alive and in place until
// its load has ended or been abandoned.
struct Outcome {
    int loaded = 0;
    int failed = 0;
    std::string message;
    SongStorage::Done OnLoaded() {
        return [this] { ++loaded; };
    }
    SongStorage::Failed OnFailed() {
        return [this] { ++failed; };
    }
    SongStorage::FailedWithMessage OnFailedWithMessage() {
        return [this](std::string m) {
            ++failed;
            message = std::move(m);
        };
    }
    bool Ended() const { return loaded + failed > 0; }
};

// A silent mono clip of 441 samples, 10 ms at 44100 Hz. Tests put it in AudioManager::Song and
// later compare the pointer, which tells whether a load has replaced it.
engine::audio::ClipPtr Marker() {
    auto clip = std::make_shared<engine::audio::AudioClip>();
    clip->name = "previous";
    clip->channels = 1;
    clip->sampleRate = 44100;
    clip->samples.assign(441, 0.0f);
    return clip;
}

// The boot loads the menu song about a second in; tests that watch AudioManager::Song start after it.
void StepPastTheBootLoad(Harness& h) {
    // A marker placed earlier would be overwritten by the boot's own load, and a check that the
    // previous song is kept would then fail for a reason that has nothing to do with the load
    // under test.
    ASSERT_TRUE(h.StepUntil([] { return Catalogue()->Song != nullptr; }, 200));
}

// The cache rule is tested by size and presence, so the content is just filler. Binary mode keeps
// the file at exactly the size asked for.
void WriteBytes(const std::string& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    std::string bytes(size, 'x');
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

TEST(ClipStorage, AResourceSongIsLoadedWithinTheCall) {
    Harness h(Options());
    LoadRoot();
    // The test fills a table of its own, so the result does not depend on what the catalogue has
    // imported by then.
    SongMetaData md;
    md.Add("sg01-firstlight", "alpha.mp3");
    Outcome o;
    md.LoadSong("sg01-firstlight", *Catalogue(), o.OnLoaded(), o.OnFailed());
    // Checked before any step is made, which proves that the callback ran inside LoadSong.
    EXPECT_EQ(o.loaded, 1) << "no routine, no data folder";
    ASSERT_NE(Catalogue()->Song, nullptr);
    EXPECT_EQ(Catalogue()->Song->name, "alpha");
    EXPECT_EQ(Catalogue()->Song->sampleRate, 44100);
    EXPECT_NEAR(Catalogue()->Song->Length(), 1.5, 0.01);
    // Further steps would reveal a second callback arriving late.
    h.Step(30);
    EXPECT_EQ(o.loaded, 1);
    EXPECT_EQ(o.failed, 0);
}

// The cut is at the first dot, not at the extension: two.dots.mp3 becomes two. Resource songs
// whose names agree up to their first dot would therefore share one clip.
TEST(ClipStorage, ResourceNamesAreTheFileNameUpToItsFirstDot) {
    EXPECT_EQ(SongMetaData::ResourceNameFor("alpha.mp3"), "Audio/Songs/alpha");
    EXPECT_EQ(SongMetaData::ResourceNameFor("two.dots.mp3"), "Audio/Songs/two");
    EXPECT_EQ(SongMetaData::ResourceNameFor("plain"), "Audio/Songs/plain");
}

// An id missing from the table ends LoadSong silently, so a caller that waits for either callback
// has to make sure beforehand that the id is known.
TEST(ClipStorage, AnUnknownIdCallsNeitherCallback) {
    Harness h(Options());
    LoadRoot();
    SongMetaData md;
    Outcome o;
    md.LoadSong("sg99-none", *Catalogue(), o.OnLoaded(), o.OnFailed());
    h.Step(30);
    EXPECT_FALSE(o.Ended());
    md.Add("sg99-none", "first.mp3");
    md.Add("sg99-none", "second.mp3");
    EXPECT_EQ(md.SoundTracks().at("sg99-none"), "second.mp3") << "Add replaces";
}

TEST(ClipStorage, AFileOfTheDataFolderLoadsAsSongMp3) {
    Harness h(Options());
    LoadRoot();
    StepPastTheBootLoad(h);
    // Copied into the data folder under a name that has no resource, so that the clip can come
    // from this file alone.
    std::filesystem::copy_file(Fixtures() + "/cache/bravo.mp3", h.DataDir() + "/bravo.mp3");
    SongStorage storage;
    Outcome o;
    storage.GetAudioClip(*Catalogue(), "bravo.mp3", o.OnLoaded(), o.OnFailed());
    EXPECT_FALSE(o.Ended()) << "the file is decoded in the background";
    ASSERT_TRUE(h.StepUntil([&] { return o.Ended(); }, kWorkerDeadline));
    EXPECT_EQ(o.loaded, 1);
    ASSERT_NE(Catalogue()->Song, nullptr);
    // The clip gets this fixed name whatever the file is called, so Song->name does not tell which
    // file of the data folder is playing.
    EXPECT_EQ(Catalogue()->Song->name, "song.mp3");
    // The storage and the catalogue share one clip object; it is not copied.
    EXPECT_EQ(storage.tempClip(), Catalogue()->Song);
    EXPECT_EQ(SongStorage::LocalPath(), "file://" + h.DataDir() + "/");
    EXPECT_EQ(SongStorage::LocalPathRaw(), h.DataDir() + "/");
}

// Three ways to fail: no file, a file that is not audio, and a file of zero bytes. Each must
// report exactly one failure and leave AudioManager::Song untouched.
TEST(ClipStorage, AMissingOrUnreadableFileFailsOnceAndKeepsThePreviousSong) {
    Harness h(Options());
    LoadRoot();
    StepPastTheBootLoad(h);
    std::ofstream(h.DataDir() + "/text.mp3") << "This is a text file, not audio.\n";
    std::ofstream(h.DataDir() + "/empty.mp3");
    for (const char* name : {"absent.mp3", "text.mp3", "empty.mp3"}) {
        engine::audio::ClipPtr previous = Marker();
        Catalogue()->Song = previous;
        Outcome o;
        // The SongStorage is a temporary that is gone at the end of this statement, while the load
        // goes on. A running load must therefore not depend on the storage object that started it.
        SongStorage().GetAudioClip(*Catalogue(), name, o.OnLoaded(), o.OnFailed());
        ASSERT_TRUE(h.StepUntil([&] { return o.Ended(); }, kWorkerDeadline)) << name;
        // Ended() is true after the first callback, so a few more steps are made to catch a second
        // one.
        h.Step(10);
        EXPECT_EQ(o.failed, 1) << name;
        EXPECT_EQ(o.loaded, 0) << name;
        EXPECT_EQ(Catalogue()->Song, previous) << name;
    }
}

TEST(ClipStorage, NamesThatLeaveTheDataFolderAreRefused) {
    Harness h(Options());
    LoadRoot();
    std::filesystem::create_directories(h.DataDir() + "/sub");
    // The file really exists in the subfolder, so the refusal of sub/bravo.mp3 comes from the name
    // and not from a missing file.
    std::filesystem::copy_file(Fixtures() + "/cache/bravo.mp3", h.DataDir() + "/sub/bravo.mp3");
    // Slashes of either kind, the parent folder and the empty name are all refused; a name must
    // point directly into the data folder.
    for (const char* name : {"../bravo.mp3", "sub/bravo.mp3", "..", "", "/etc/passwd", "a\\b.mp3"}) {
        Outcome o;
        SongStorage().GetAudioClip(*Catalogue(), name, o.OnLoaded(), o.OnFailed());
        // No step has been made yet: the name is judged before any background work begins.
        EXPECT_EQ(o.failed, 1) << "refused at once: '" << name << "'";
        h.Step(5);
        EXPECT_EQ(o.loaded, 0) << name;
    }
    EXPECT_TRUE(SongStorage::IsPlainFileName("bravo.mp3"));
    EXPECT_TRUE(SongStorage::IsPlainFileName("..bravo.mp3")) << "dots inside a name are fine";
}

// The first argument of GetAudioClip is the host that carries the load. When its object is
// destroyed the load stops, and neither callback is called.
TEST(ClipStorage, ALoadEndsWithItsHost) {
    Harness h(Options());
    LoadRoot();
    std::filesystem::copy_file(Fixtures() + "/cache/bravo.mp3", h.DataDir() + "/bravo.mp3");
    engine::GameObject* host = engine::World::CreateGameObject("Analysis Screen");
    auto* component = host->AddComponent<engine::UIRect>();
    Outcome o;
    SongStorage().GetAudioClip(*component, "bravo.mp3", o.OnLoaded(), o.OnFailed());
    // Destroyed before the first step, so the load cannot have finished.
    engine::World::DestroyImmediate(host);
    h.Step(120);
    EXPECT_FALSE(o.Ended());
    ASSERT_NE(Catalogue()->Song, nullptr) << "the boot's own song";
    // A clip from the data folder would be named song.mp3; alpha can come from the boot's load
    // alone.
    EXPECT_EQ(Catalogue()->Song->name, "alpha") << "the abandoned load handed nothing over";
}

TEST(ClipStorage, ThePlayersOwnFilesAreImportedByTheirRate) {
    struct Case {
        const char* file;
        bool accepted;
        const char* name;     // clip name when accepted
        const char* message;  // exact message when refused for its rate, else any
    };
    const Case cases[] = {
        {"My Tune.mp3", true, "My Tune", nullptr},
        {"low22050.mp3", false, nullptr,
         "Unsupported audio. Please make sure your song has the sample rate from 44100Hz."},
        {"notes.mp3", false, nullptr, nullptr},
        {"missing.mp3", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A new harness for every file, so that no clip or pending load carries over from the case
        // before.
        Harness h(Options());
        LoadRoot();
        StepPastTheBootLoad(h);
        engine::audio::ClipPtr previous = Marker();
        Catalogue()->Song = previous;
        auto importer = std::make_shared<sdk::audioimport::AudioImporter>();
        SongStorage storage;
        Outcome o;
        storage.GetExternalAudioClip(*Catalogue(), importer, Fixtures() + "/import/" + c.file, o.OnLoaded(),
                                     o.OnFailedWithMessage());
        ASSERT_TRUE(h.StepUntil([&] { return o.Ended(); }, kWorkerDeadline)) << c.file;
        h.Step(5);
        // The sum must be 1 after the extra steps: one ending, of either kind, and no second
        // callback.
        EXPECT_EQ(o.loaded + o.failed, 1) << c.file;
        if (c.accepted) {
            EXPECT_EQ(o.loaded, 1) << c.file << ": " << o.message;
            ASSERT_NE(Catalogue()->Song, nullptr);
            // Unlike a file of the data folder, an imported file gives its clip its own name
            // without the extension.
            EXPECT_EQ(Catalogue()->Song->name, c.name);
            // The clip keeps the 48000 Hz of its file; it is not brought down to 44100.
            EXPECT_EQ(Catalogue()->Song->sampleRate, 48000);
            EXPECT_EQ(storage.tempClip(), Catalogue()->Song);
        } else {
            EXPECT_EQ(o.failed, 1) << c.file;
            EXPECT_EQ(Catalogue()->Song, previous) << c.file;
            // The text for the low sample rate is fixed and compared exactly. For the other
            // refusals it comes from the importer, so it is enough that there is one.
            if (c.message)
                EXPECT_EQ(o.message, c.message);
            else
                EXPECT_FALSE(o.message.empty()) << c.file << ": the importer says why";
        }
    }
}

TEST(ClipStorage, ASongIsCachedOnlyWithMoreThan10240BytesOfAudioAndItsChart) {
    Harness h(Options());
    const std::string d = h.DataDir() + "/";
    WriteBytes(d + "exact.mp3", 10240);
    WriteBytes(d + "exact.bin", 10);
    WriteBytes(d + "above.mp3", 10241);
    WriteBytes(d + "above.bin", 10);
    WriteBytes(d + "nochart.mp3", 50000);
    // Its chart is there, so the size alone decides this case.
    EXPECT_FALSE(SongFilesPresent("exact.mp3"));
    EXPECT_TRUE(SongFilesPresent("above.mp3"));
    // 50000 bytes are well above the limit, so the missing chart alone decides.
    EXPECT_FALSE(SongFilesPresent("nochart.mp3"));
    EXPECT_FALSE(SongFilesPresent("absent.mp3"));
    EXPECT_TRUE(SongFilesPresent("alpha.mp3")) << "a song among the resources needs no fetch";
    EXPECT_FALSE(SongFilesPresent("../above.mp3"));
}

TEST(ClipStorage, LoadsAreNotQueuedTheOneThatFinishesLastSetsTheSong) {
    Harness h(Options());
    LoadRoot();
    StepPastTheBootLoad(h);
    std::filesystem::copy_file(Fixtures() + "/cache/bravo.mp3", h.DataDir() + "/bravo.mp3");
    SongMetaData md;
    md.Add("sg04-bravo", "bravo.mp3");
    md.Add("sg01-firstlight", "alpha.mp3");
    // One Outcome for each load, to tell which of the two has ended.
    Outcome slow, fast;
    // Started first, but decoded in the background, so it finishes after the resource song that is
    // requested next. The song kept is thus bravo, although alpha was asked for last.
    md.LoadSong("sg04-bravo", *Catalogue(), slow.OnLoaded(), slow.OnFailed());
    md.LoadSong("sg01-firstlight", *Catalogue(), fast.OnLoaded(), fast.OnFailed());
    EXPECT_EQ(Catalogue()->Song->name, "alpha") << "the resource song is there at once";
    ASSERT_TRUE(h.StepUntil([&] { return slow.Ended(); }, kWorkerDeadline));
    EXPECT_EQ(slow.loaded, 1);
    EXPECT_EQ(Catalogue()->Song->name, "song.mp3") << "the later finish replaces it";
}
