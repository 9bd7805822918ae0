// Loading the profile: the first start, the stored values, and the repairs made on load.
#include <gtest/gtest.h>

#include <set>

#include "ProfileTestSupport.h"
#include "engine/core/Resources.h"
#include "meta/profile/Profile.h"
#include "meta/profile/ProfileCodec.h"
#include "meta/shop/CatalogueFile.h"
#include "meta/shop/ShopManager.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

using Owned = std::vector<std::string>;

// Fixture in which one scratch folder stands for one device: each call of Loaded() is a new start
// over the same files, so a test can store a record, start, change something and start again.
// Members are built in the order declared, so log has to stay above shop, which takes its logger.
// The profiles a test makes hold callbacks into the fixture and must not outlive it.
struct ProfileLoadTest : ::testing::Test {
    ScratchFolder folder;
    CapturingLogger log;
    ShopManager shop{log.logger};
    std::set<std::string> songFiles;
    bool creative = false;

    // EXPECT is used because the ASSERT macros return from the function and cannot stand in a
    // constructor.
    ProfileLoadTest() {
        engine::Resources::SetRoot(RAVLUNE_RESOURCE_DIR);
        EXPECT_TRUE(LoadShippedCatalogue(shop));
        shop.Awake();
    }

    // Both callbacks capture the fixture, not copies of its members, so a test may change
    // songFiles or creative between two starts and the next question sees the new value.
    ProfileContext Context() {
        ProfileContext c;
        c.dataFolder = folder.Path();
        c.defaultMenuSongId = "sg01-firstlight";
        c.shop = &shop;
        c.fileExists = [this](const std::string& p) { return songFiles.contains(p); };
        c.forCreativeTeam = [this] { return creative; };
        c.log = log.logger;
        return c;
    }

    fs::path SavePath() const { return folder.Path() / "rv-user-data.save"; }
    // Goes past Profile and its save code and writes the record straight into place, so a test can
    // start from states that a running profile would not have written.
    void Store(const ProfileStorage& s) { WriteBytes(SavePath(), EncodeProfileStorage(s)); }
    ProfileStorage Stored() const { return DecodeProfileStorage(ReadBytes(SavePath())); }

    // Start() does the loading and may already write to disk: defaults on a first start, or a
    // repaired record. Stored() after this call therefore shows what the start left behind.
    std::unique_ptr<Profile> Loaded() {
        auto p = std::make_unique<Profile>(Context());
        p->Start();
        return p;
    }
};

}  // namespace

TEST_F(ProfileLoadTest, FirstStartWritesTheDefaults) {
    for (bool creativeTeam : {false, true}) {
        SCOPED_TRACE(creativeTeam);
        // Makes the second pass a first start again; in the first pass there is no file yet, and
        // remove then just returns false.
        fs::remove(SavePath());
        creative = creativeTeam;
        auto p = Loaded();
        EXPECT_TRUE(fs::exists(SavePath()));
        EXPECT_EQ(p->Gem, 0);
        EXPECT_TRUE(p->UnlockedSongIDs.empty());
        EXPECT_EQ(p->ShopStorage.CurrentSkin, "sk01-shiningdot");
        EXPECT_EQ(p->ShopStorage.CurrentTheme, "tm01-midnightmountains");
        // The lists are compared in order: the default skin comes first, then the default theme.
        EXPECT_EQ(p->ShopStorage.UnlockedSkinIDs, (Owned{"sk01-shiningdot", "tm01-midnightmountains"}));
        EXPECT_EQ(p->IsFirstTime, !creativeTeam);
        EXPECT_EQ(p->CurrentBGM, "sg01-firstlight");
        EXPECT_EQ(Dump(Stored()), Dump(p->Encode()));
    }
}

TEST_F(ProfileLoadTest, SavedProfileLoadsBackWhole) {
    // The imported song has to count as present, or the second start would drop it together with
    // its star and the two dumps would differ.
    songFiles = {"/music/a.mp3"};
    auto p = Loaded();
    p->Gem = 730;
    p->IsFirstTime = false;
    p->AdvancedModeUnlocked = true;
    p->CurrentBGM = "sg02-paperlanterns";
    p->UnlockedSongIDs = {"sg02-paperlanterns", "sg03-tidalrush"};
    p->FavoriteSongIDs = {"sg03-tidalrush"};
    p->Stars = {{"sg02-paperlanterns", 2}, {"/music/a.mp3", 1}};
    p->HighScore = {{"sg02-paperlanterns", 9100}};
    p->ShopStorage.CurrentSkin = "sk02-neonring";
    p->ShopStorage.UnlockedSkinIDs.push_back("sk02-neonring");
    p->LocalSongPaths = {"/music/a.mp3"};
    // A value other than zero is needed here: a stored 0 would come back as 2, the number of
    // unlocked songs.
    p->UserProgression = 9;
    p->Save();
    auto again = Loaded();
    EXPECT_EQ(Dump(again->Encode()), Dump(p->Encode()));
}

// A stored 0 means that there is no counter yet, so the load takes the number of unlocked songs:
// four songs give 4. Any other value is kept even if it disagrees with the list, as 7 does here.
TEST_F(ProfileLoadTest, ZeroProgressionStartsFromTheUnlockedSongs) {
    struct Case {
        std::int32_t stored;
        std::int32_t loaded;
    };
    for (Case c : {Case{0, 4}, Case{7, 7}}) {
        ProfileStorage s = SampleStorage();
        s.UnlockedSongIDs = {"a", "b", "c", "d"};
        s.UserProgression = c.stored;
        Store(s);
        EXPECT_EQ(Loaded()->UserProgression, c.loaded) << "stored " << c.stored;
    }
}

TEST_F(ProfileLoadTest, AnItemInUseThatIsNotSoldIsReplacedByTheDefault) {
    struct Case {
        const char* name;
        std::string skin, theme;
        Owned owned;
        std::string wantSkin, wantTheme;
        Owned wantOwned;
    };
    // In the first case both copies of sk99-gone leave the owned list, tm02-coralreef stays, and
    // the default skin is added at the end. A default that is already owned is not added twice. In
    // the fourth case sk03-cometstar is sold, but as a skin: it loses its place as the theme and
    // yet stays owned.
    const Case cases[] = {
        {"unknown skin",
         "sk99-gone",
         "tm02-coralreef",
         {"sk99-gone", "tm02-coralreef", "sk99-gone"},
         "sk01-shiningdot",
         "tm02-coralreef",
         {"tm02-coralreef", "sk01-shiningdot"}},
        {"default already owned",
         "sk99-gone",
         "tm01-midnightmountains",
         {"sk01-shiningdot", "sk99-gone"},
         "sk01-shiningdot",
         "tm01-midnightmountains",
         {"sk01-shiningdot"}},
        {"unknown theme",
         "sk02-neonring",
         "tm99-gone",
         {"sk02-neonring", "tm99-gone"},
         "sk02-neonring",
         "tm01-midnightmountains",
         {"sk02-neonring", "tm01-midnightmountains"}},
        {"a skin used as the theme",
         "sk02-neonring",
         "sk03-cometstar",
         {"sk02-neonring", "sk03-cometstar"},
         "sk02-neonring",
         "tm01-midnightmountains",
         {"sk02-neonring", "sk03-cometstar", "tm01-midnightmountains"}},
        {"nothing in use",
         "",
         "",
         {},
         "sk01-shiningdot",
         "tm01-midnightmountains",
         {"sk01-shiningdot", "tm01-midnightmountains"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileStorage s = SampleStorage();
        // No song file exists in this test, so the sample's imported song would count as vanished
        // and cause a save of its own.
        s.LocalSongPaths.reset();  // so that only the shop check can save
        s.ShopStorage->CurrentSkin = c.skin;
        s.ShopStorage->CurrentTheme = c.theme;
        s.ShopStorage->UnlockedSkinIDs = c.owned;
        Store(s);
        auto p = Loaded();
        EXPECT_EQ(p->ShopStorage.CurrentSkin, c.wantSkin);
        EXPECT_EQ(p->ShopStorage.CurrentTheme, c.wantTheme);
        EXPECT_EQ(p->ShopStorage.UnlockedSkinIDs, c.wantOwned);
        // ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(Stored().ShopStorage);
        EXPECT_EQ(Stored().ShopStorage->UnlockedSkinIDs, c.wantOwned);  // saved again
    }
}

// A repair is written with every member loaded: best scores and the progression counter are
// loaded after the shop state, and must not be written as empty.
TEST_F(ProfileLoadTest, ARepairSaveKeepsBestScoresAndProgression) {
    ProfileStorage s = SampleStorage();
    s.LocalSongPaths.reset();
    // The sample has five unlocked songs, so a 12 in the saved file can only be the stored
    // counter, not one worked out afresh from the list.
    s.UserProgression = 12;
    s.ShopStorage->CurrentSkin = "sk99-gone";
    Store(s);
    auto p = Loaded();
    ProfileStorage saved = Stored();
    EXPECT_EQ(saved.ShopStorage->CurrentSkin, "sk01-shiningdot");
    EXPECT_EQ(saved.HighScore, s.HighScore);
    EXPECT_EQ(saved.UserProgression, 12);
    EXPECT_EQ(Dump(saved), Dump(p->Encode()));
}

TEST_F(ProfileLoadTest, OwnedItemsNoLongerSoldStayOwned) {
    ProfileStorage s = SampleStorage();
    s.LocalSongPaths.reset();
    // sk77-retired is owned but not in use, and only the item in use is checked against the shop.
    // An unknown item in use would be taken out of this list.
    s.ShopStorage->UnlockedSkinIDs = {"sk01-shiningdot", "sk77-retired", "tm01-midnightmountains"};
    s.ShopStorage->CurrentSkin = "sk01-shiningdot";
    Store(s);
    // Comparing bytes shows up even a save that changes no shop data: the sample stores a counter
    // of 0, which loads as 5, so a rewritten file would differ.
    const auto before = ReadBytes(SavePath());
    auto p = Loaded();
    EXPECT_EQ(p->ShopStorage.UnlockedSkinIDs, s.ShopStorage->UnlockedSkinIDs);
    EXPECT_EQ(ReadBytes(SavePath()), before);  // nothing to repair, nothing written
    EXPECT_TRUE(log.sink->Contains("[shop manager] Shop data loaded"));
    EXPECT_TRUE(log.sink->Contains("current skin: sk01-shiningdot"));
}

TEST_F(ProfileLoadTest, ImportedSongsThatVanishedOrRepeatAreDropped) {
    ProfileStorage s = SampleStorage();
    // A path stays if its file exists and it has not come up before, in the order of first
    // appearance: five entries become two. Both mentions of gone.mp3 have to go, not just the
    // first.
    s.LocalSongPaths = Owned{"/m/kept.mp3", "/m/gone.mp3", "/m/twice.mp3", "/m/twice.mp3", "/m/gone.mp3"};
    // sg01-firstlight is no imported path, so its stars must survive although songFiles does not
    // know it.
    s.Stars = {{"/m/kept.mp3", 1}, {"/m/gone.mp3", 3}, {"/m/twice.mp3", 2}, {"sg01-firstlight", 3}};
    songFiles = {"/m/kept.mp3", "/m/twice.mp3"};
    Store(s);
    auto p = Loaded();
    EXPECT_EQ(p->LocalSongPaths, (Owned{"/m/kept.mp3", "/m/twice.mp3"}));
    // The vanished song's stars go; the repeated one is still there, so its stars stay.
    EXPECT_EQ(p->Stars, (std::map<std::string, std::int32_t>{
                            {"/m/kept.mp3", 1}, {"/m/twice.mp3", 2}, {"sg01-firstlight", 3}}));
    // The cleaned lists have to be on disk after the start, without a call of Save() by the test.
    EXPECT_EQ(Dump(Stored()), Dump(p->Encode()));
}

TEST_F(ProfileLoadTest, RecordWithoutShopStateGetsTheDefaultShopAtOnce) {
    ProfileStorage s = SampleStorage();
    s.ShopStorage.reset();
    // Leaves the missing shop state as the one reason for this start to write.
    s.LocalSongPaths.reset();
    Store(s);
    auto p = Loaded();
    EXPECT_EQ(p->ShopStorage.CurrentSkin, "sk01-shiningdot");
    EXPECT_EQ(p->ShopStorage.UnlockedSkinIDs, (Owned{"sk01-shiningdot", "tm01-midnightmountains"}));
    EXPECT_TRUE(log.sink->Contains("Shop data null. Initializing new data ..."));
    ASSERT_TRUE(Stored().ShopStorage.has_value());
    EXPECT_EQ(Stored().ShopStorage->CurrentTheme, "tm01-midnightmountains");
}

TEST_F(ProfileLoadTest, OlderDotNetRecordsLoad) {
    struct Case {
        const char* fixture;
        bool shopDefaulted;
        std::size_t localSongs;
        std::size_t highScores;
    };
    // The fixtures hold the same imported path as the sample, so it has to count as present, or
    // the load would drop it and its star.
    const std::string song = SampleStorage().LocalSongPaths->front();
    songFiles = {song};
    for (Case c : {Case{"dotnet-no-shop.save", true, 1, 2}, Case{"dotnet-no-local-songs.save", false, 0, 2},
                   Case{"dotnet-no-high-score.save", false, 1, 0}}) {
        SCOPED_TRACE(c.fixture);
        // From the second pass on, the file of the pass before is still there and has to be
        // replaced.
        fs::copy_file(Fixture(c.fixture), SavePath(), fs::copy_options::overwrite_existing);
        auto p = Loaded();
        EXPECT_EQ(p->Gem, 1250);
        EXPECT_EQ(p->UserProgression, 5);  // five unlocked songs, no counter yet
        EXPECT_EQ(p->ShopStorage.CurrentSkin, c.shopDefaulted ? "sk01-shiningdot" : "sk02-neonring");
        // A record without the song list loads as an empty list, and one without high scores as an
        // empty map; neither is an error.
        EXPECT_EQ(p->LocalSongPaths.size(), c.localSongs);
        EXPECT_EQ(p->HighScore.size(), c.highScores);
        // The sample's third star belongs to the imported song. It stays even in the record
        // without a song list, since no path was dropped there.
        EXPECT_EQ(p->Stars.size(), 3u);
    }
}

TEST_F(ProfileLoadTest, TheCreativeTeamFlagOverridesTheStoredFirstTime) {
    ProfileStorage s = SampleStorage();
    s.IsFirstTime = true;
    Store(s);
    EXPECT_TRUE(Loaded()->IsFirstTime);
    // The second start asks the callback again and gets true, which beats the true stored in the
    // file.
    creative = true;
    EXPECT_FALSE(Loaded()->IsFirstTime);
}

TEST_F(ProfileLoadTest, AMissingMenuSongFallsBackToTheDefault) {
    ProfileStorage s = SampleStorage();
    s.CurrentBGM = "";
    Store(s);
    // The expected id is the defaultMenuSongId that Context() hands to the profile.
    EXPECT_EQ(Loaded()->CurrentBGM, "sg01-firstlight");
}

TEST_F(ProfileLoadTest, AWriteFailureStopsNeitherLoadButReachesSaveCallers) {
    fs::create_directory(folder.Path() / "rv-user-data.save.tmp");  // no temporary file can be made
    // The first start tries to write its defaults and fails. That failure is only logged, so the
    // player still gets a usable profile.
    auto p = Loaded();
    EXPECT_EQ(p->ShopStorage.CurrentSkin, "sk01-shiningdot");
    EXPECT_TRUE(log.sink->Contains("[profile] Could not write the save file"));
    // An explicit Save() has a caller who can react, so here the same failure comes out as an
    // exception.
    EXPECT_THROW(p->Save(), std::system_error);
}

// A null pointer has to be accepted and gives the default song; an id that is set comes back
// unchanged.
TEST(MenuSongSetting, TheOverrideWinsWhenSet) {
    EXPECT_EQ(MenuSongIdFrom(nullptr), "sg01-firstlight");
    EXPECT_EQ(MenuSongIdFrom(""), "sg01-firstlight");
    EXPECT_EQ(MenuSongIdFrom("sg04-neonharbor"), "sg04-neonharbor");
}
