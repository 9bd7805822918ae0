// Recording a result into the profile, read back from the save file it writes: the advanced mode
// after a level with a second timeline, and an own song, which is keyed by its path and never counts
// as progression.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/testing/Harness.h"
#include "meta/profile/Profile.h"
#include "meta/profile/ProfileCodec.h"
#include "screens/gameover/LevelFinalizer.h"
#include "songs/SongData.h"

namespace {

// Owns a temporary folder and deletes it with its contents at the end of the scope, also after a
// failed ASSERT. Declare it before the profile that writes into it, so that it is destroyed last.
struct Folder {
    std::string path = engine::testkit::MakeTempDir("ravlune-finalize");
    ~Folder() {
        // The error is ignored, because an exception leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

::Profile MakeProfile(const std::string& dir) {
    ProfileContext context;
    // Directs the save file into the folder of the test, where OnDisk() looks for it.
    context.dataFolder = dir;
    ::Profile p(context);
    p.SetDefault();
    p.DefaultShopStorage();
    return p;
}

ProfileStorage OnDisk(const std::string& dir) {
    auto bytes = engine::ReadBinaryFile(dir + SAVE_FILE_NAME);
    EXPECT_TRUE(bytes.has_value());
    // A missing file gives an empty storage after the failure above, so nothing is decoded from
    // absent bytes.
    return bytes ? DecodeProfileStorage(*bytes) : ProfileStorage{};
}

}  // namespace

// The mode only ever opens in these rows: a second timeline opens it even at 0 stars, and a level
// without one leaves it as it was, open or closed.
TEST(LevelFinalizer, TheAdvancedModeOpensAfterALevelWithASecondTimelineWhateverTheResult) {
    struct Case {
        bool secondTimeline, unlockedBefore;
        int stars;
        bool unlockedAfter;
    } cases[] = {
        {true, false, 0, true},
        {true, false, 3, true},
        {false, false, 3, false},
        {false, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.secondTimeline << c.unlockedBefore << c.stars);
        Folder dir;
        ::Profile profile = MakeProfile(dir.path);
        profile.AdvancedModeUnlocked = c.unlockedBefore;
        SongData song;
        song.ID = "sg07-glasscanyon";
        LevelFinalizer::FinalizeLevel(profile, song, c.stars, 12, c.secondTimeline);
        ProfileStorage saved = OnDisk(dir.path);
        EXPECT_EQ(saved.AdvancedModeUnlocked, c.unlockedAfter);
        EXPECT_EQ(saved.Stars.at("sg07-glasscanyon"), c.stars);
        EXPECT_EQ(saved.UserProgression, 1);
        EXPECT_FALSE(saved.IsFirstTime);
    }
}

// Stars and score are kept separately, so one result can lose on one and win on the other: 1 star
// leaves the stored 2, while 90 replaces 70.
TEST(LevelFinalizer, AnOwnSongKeepsItsBestUnderItsPathAndIsNoProgression) {
    Folder dir;
    ::Profile profile = MakeProfile(dir.path);
    const std::string path = dir.path + "/My Song.mp3";
    profile.Stars[path] = 2;
    profile.HighScore[path] = 70;
    profile.UserProgression = 5;
    LevelFinalizer::FinalizeCustomLevel(profile, path, 1, 90);
    ProfileStorage saved = OnDisk(dir.path);
    EXPECT_EQ(saved.Stars.at(path), 2) << "fewer stars keep the best";
    EXPECT_EQ(saved.HighScore->at(path), 90);
    EXPECT_EQ(saved.UserProgression, 5);
    EXPECT_FALSE(saved.IsFirstTime);
}

TEST(LevelFinalizer, AResultThatCannotBeWrittenIsReportedAndTheScreenGoesOn) {
    Folder dir;
    // A file where the data folder should be: nothing can be written below it (even as root).
    engine::WriteFileAtomically(dir.path + "/blocked", "not a folder", nullptr, false);
    ::Profile profile = MakeProfile(dir.path + "/blocked");
    SongData song;
    song.ID = "sg01-firstlight";
    // The failed write must not escape as an exception. It shows only in the return value of
    // Save(), while the profile in memory already has the new stars.
    EXPECT_NO_THROW(LevelFinalizer::FinalizeLevel(profile, song, 2, 10, false));
    EXPECT_FALSE(LevelFinalizer::Save(profile));
    EXPECT_EQ(profile.Stars.at("sg01-firstlight"), 2) << "the result is still kept for this run";
}
