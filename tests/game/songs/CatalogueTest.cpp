// The song catalogue: database import, order, the id tables, the list refresh from the profile,
// the unlock-all switch, the look-ups and the authoring export.
#include <gtest/gtest.h>

#include <algorithm>

#include "SongsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "songs/CSVParser.h"

using namespace songs_test;
using engine::testkit::Harness;

namespace {
// Ends with its line feed, because the export test compares it with the first line of the file
// including that line feed, and the repeated-id test appends its rows straight after it.
const std::string kHeader =
    "song-id,name,artist,filename,file-extension,scene-name,name-on-cloud,cost,unlock-type,order,is-hard,"
    "progression\n";

// Ids in list order, so one comparison checks both which songs are there and how they are sorted.
std::vector<std::string> Ids() {
    std::vector<std::string> ids;
    for (const auto& s : Catalogue()->Songs) ids.push_back(s->ID);
    return ids;
}
}  // namespace

// The order column of the database is held in SongData::Difficulty, which is what the list is
// sorted by. sg04-bravo has order 1 and therefore stands before sg01-firstlight, whatever the ids
// suggest.
TEST(Catalogue, SongsAreSortedByOrderWhateverTheirFileOrder) {
    Harness h(Options());
    LoadRoot();
    ASSERT_TRUE(StepUntilCatalogueReady(h));
    EXPECT_EQ(Ids(), (std::vector<std::string>{"sg04-bravo", "sg01-firstlight", "sg09-hidden"}));
    EXPECT_EQ(Catalogue()->GetIndexOf("sg01-firstlight"), 1);
    EXPECT_EQ(Catalogue()->MetaData().SoundTracks().at("sg04-bravo"), "bravo.mp3");
    SongData a, b;
    a.Difficulty = 3;
    b.Difficulty = 1;
    // For 3 and 1 the comparison gives their difference, 2; a positive result places the first
    // song after the second.
    EXPECT_EQ(AudioManager::SortByDifficulty(a, b), 2);
    // The true difference is -4294967295, which does not fit in 32 bits; wrapped round it would be
    // +1 and reverse the order. Just the sign is checked, since the exact value cannot be an int32
    // difference.
    a.Difficulty = INT32_MIN;
    b.Difficulty = INT32_MAX;
    EXPECT_LT(AudioManager::SortByDifficulty(a, b), 0) << "extreme orders do not overflow";
}

TEST(Catalogue, AMissingDatabaseLeavesTheListEmpty) {
    ResourceCopy res(std::nullopt);
    Harness h(Options(res.Dir()));
    LoadRoot();
    // A song is put in by hand so that the empty list afterwards proves the import cleared it, not
    // that it had never been filled.
    Catalogue()->Songs.push_back(std::make_shared<SongData>());
    engine::log::StartCapture();
    EXPECT_FALSE(Catalogue()->ImportDatabase());
    EXPECT_TRUE(Catalogue()->Songs.empty()) << "the list is replaced even when nothing is read";
    EXPECT_TRUE(engine::log::CapturedContains("[CSV parser] Invalid CSV"));
    engine::log::StopCapture();
}

// The twin named Second has order 5 and comes first in the file; First has order 4. After sorting
// the list is sg01-firstlight, First, Second, so the id tables must resolve a repeated id by list
// position and not by file position.
TEST(Catalogue, ARepeatedIdKeepsTheFirstSongOfTheList) {
    ResourceCopy res(kHeader + "sg05-twin,Second,B,b,.mp3,S,local,0,2,5,0,0\n" +
                     "sg05-twin,First,B,a,.mp3,S,local,0,2,4,0,0\n" +
                     "sg01-firstlight,Alpha,B,alpha,.mp3,S,local,0,2,1,0,0\n");
    Harness h(Options(res.Dir()));
    LoadRoot();
    // Capturing starts before the steps, because the message about the repeated id is logged while
    // the catalogue gets ready.
    engine::log::StartCapture();
    ASSERT_TRUE(StepUntilCatalogueReady(h));
    ASSERT_NE(Catalogue()->GetSongByID("sg05-twin"), nullptr);
    EXPECT_EQ(Catalogue()->GetSongByID("sg05-twin")->Name, "First");
    EXPECT_EQ(Catalogue()->MetaData().SoundTracks().at("sg05-twin"), "a.mp3");
    EXPECT_TRUE(engine::log::CapturedContains("The song id sg05-twin is repeated"));
    engine::log::StopCapture();
    EXPECT_EQ(Catalogue()->Songs.size(), 3u) << "the list itself keeps both rows";
}

// A refresh does three things to a song: it copies the old Status into Source, takes the new
// Status and Stars from the profile, and opens endless play once the stars suffice. The test
// follows these fields through the first refresh, a scene that does not refresh, and both menu
// scenes.
TEST(Catalogue, RefreshTakesUnlocksAndStarsFromTheProfile) {
    Harness h(Options());
    // The profile has to be on disk before LoadRoot, so that the game finds it when it starts.
    WriteProfile(h.DataDir(), [](::Profile& p) {
        p.IsFirstTime = false;
        p.UnlockedSongIDs = {"sg04-bravo"};
        p.Stars = {{"sg01-firstlight", 3}, {"sg04-bravo", 1}};
    });
    LoadRoot();
    ASSERT_TRUE(StepUntilCatalogueReady(h));
    auto bravo = Catalogue()->GetSongByID("sg04-bravo");
    auto alpha = Catalogue()->GetSongByID("sg01-firstlight");
    auto hidden = Catalogue()->GetSongByID("sg09-hidden");
    // The database has this song locked by gems; its id in UnlockedSongIDs is what turns the state
    // to Unlocked.
    EXPECT_EQ(bravo->Status, SongStates::Unlocked);
    EXPECT_EQ(bravo->Source, SongStates::LockedByGems) << "Source is the state before the refresh";
    EXPECT_EQ(bravo->Stars, 1);
    // One star leaves endless play closed, while the three stars of sg01-firstlight open it.
    EXPECT_FALSE(bravo->EndlessUnlocked);
    EXPECT_EQ(alpha->Stars, 3);
    EXPECT_TRUE(alpha->EndlessUnlocked);
    EXPECT_EQ(hidden->Status, SongStates::Hidden);
    EXPECT_EQ(Catalogue()->GetSongSource("sg04-bravo"), SongStates::LockedByGems);

    // Unlocked during the run: Source keeps the database state until the next refresh, which
    // either menu scene makes when it loads (a tablet menu that did not showed stale states).
    hidden->Status = SongStates::Unlocked;
    // The song's Status and the profile's list are changed together, as two separate records of
    // the same unlock; a refresh that finds the id in the profile then agrees with the Status
    // already set.
    PlayerProfile()->UnlockedSongIDs.push_back("sg09-hidden");
    PlayerProfile()->Stars["sg01-firstlight"] = 2;
    EXPECT_EQ(hidden->Source, SongStates::Hidden);
    // LoadSceneNow returns an error text, so an empty string means the scene was loaded.
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("InGame"), "");
    EXPECT_EQ(hidden->Source, SongStates::Hidden) << "only a menu refreshes the list";
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Menu IPad"), "");
    EXPECT_EQ(hidden->Source, SongStates::Unlocked);
    // Nothing was done to this song during the run, yet its Source moves from LockedByGems to
    // Unlocked: the second refresh copies the Status that the first one had set.
    EXPECT_EQ(bravo->Source, SongStates::Unlocked);
    // The profile's star count replaces the old one even when it is lower, here 2 after 3, while
    // EndlessUnlocked is not taken back.
    EXPECT_EQ(alpha->Stars, 2);
    EXPECT_TRUE(alpha->EndlessUnlocked) << "endless play, once open, stays open";
    PlayerProfile()->Stars["sg04-bravo"] = 3;
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Menu"), "");
    EXPECT_EQ(bravo->Stars, 3);
    EXPECT_TRUE(bravo->EndlessUnlocked);
}

TEST(Catalogue, UnlockAllSwitchUnlocksEverySongButTheHiddenOne) {
    Harness h(Options());
    WriteProfile(h.DataDir(), [](::Profile& p) { p.UnlockedSongIDs = {"sg01-firstlight"}; });
    LoadRoot();
    // The switch must be set after LoadRoot, which creates the game object, and before the
    // catalogue is ready, because the unlocking happens on the way there.
    Game()->ForCreativeTeam = true;
    ASSERT_TRUE(StepUntilCatalogueReady(h));
    EXPECT_FALSE(PlayerProfile()->IsFirstTime) << "the authoring build never starts as a new player";
    EXPECT_EQ(Catalogue()->GetSongByID("sg04-bravo")->Status, SongStates::Unlocked);
    EXPECT_EQ(Catalogue()->GetSongByID("sg09-hidden")->Status, SongStates::Hidden);
    // sg01-firstlight was in the profile already and is not added twice; sg04-bravo is appended
    // behind it, and the hidden song stays out of the list.
    EXPECT_EQ(PlayerProfile()->UnlockedSongIDs, (std::vector<std::string>{"sg01-firstlight", "sg04-bravo"}));
}

// Each look-up has its own answer for "not found": a null pointer, the index -1, or the state
// Hidden.
TEST(Catalogue, LookUpsOfUnknownIdsFindNothing) {
    Harness h(Options());
    LoadRoot();
    ASSERT_TRUE(StepUntilCatalogueReady(h));
    AudioManager* c = Catalogue();
    EXPECT_EQ(c->GetSongByID("sg99-none"), nullptr);
    // An unknown id and a song that really is hidden give the same answer here, so Hidden from
    // GetSongSource does not prove that the song exists.
    EXPECT_EQ(c->GetSongSource("sg99-none"), SongStates::Hidden);
    EXPECT_EQ(c->GetIndexOf("sg99-none"), -1);
    // Hidden songs keep their place in the list and count in the index.
    EXPECT_EQ(c->GetIndexOf("sg09-hidden"), 2);
    EXPECT_EQ(c->GetIndexOfLocalSong("/nowhere/song.mp3"), -1);
    EXPECT_NE(c->GetSfx("fx-tap"), nullptr);
    EXPECT_GT(c->GetSfx("fx-tap")->Frames(), 0);
    EXPECT_EQ(c->GetSfx("fx-unknown"), nullptr);
    EXPECT_EQ(c->GetSfx(""), nullptr);
}

// The index of an own song is its position in the profile's LocalSongPaths, not in Songs. That is
// why a single step is enough here, without waiting for the catalogue to be ready.
TEST(Catalogue, OwnSongsAreFoundByTheirPathInTheProfile) {
    Harness h(Options());
    std::string tune = Fixtures() + "/import/My Tune.mp3";
    std::string low = Fixtures() + "/import/low22050.mp3";
    // The two paths are captured by reference, so the profile holds the very strings looked up
    // below.
    WriteProfile(h.DataDir(), [&](::Profile& p) { p.LocalSongPaths = {tune, low}; });
    LoadRoot();
    h.Step();
    EXPECT_EQ(Catalogue()->GetIndexOfLocalSong(low), 1);
    EXPECT_EQ(Catalogue()->GetIndexOfLocalSong(tune), 0);
    EXPECT_EQ(Catalogue()->GetIndexOfLocalSong(Fixtures() + "/import/my tune.mp3"), -1) << "exact match only";
}

// SetCurrentSongTo takes either a list index or a file name without its extension. Both forms move
// CurrentSong first; the audio is fetched when a success callback is given.
TEST(Catalogue, SetCurrentSongMovesTheIndexAndLoadsOnlyWhenAsked) {
    Harness h(Options());
    LoadRoot();
    ASSERT_TRUE(StepUntilCatalogueReady(h));
    AudioManager* c = Catalogue();
    // Cleared so that a load started by the next call would show.
    c->Song = nullptr;
    c->SetCurrentSongTo(2, nullptr, nullptr);
    EXPECT_EQ(c->CurrentSong, 2);
    EXPECT_EQ(c->GetCurrentSong()->ID, "sg09-hidden");
    EXPECT_EQ(c->Song, nullptr) << "no callback, no load";

    bool failed = false;
    // The list has three songs, so index 5 is refused: the failure callback runs within the call
    // and CurrentSong keeps its 2.
    c->SetCurrentSongTo(
        5, [] {}, [&] { failed = true; });
    EXPECT_EQ(c->CurrentSong, 2) << "an index outside the list changes nothing";
    EXPECT_TRUE(failed);

    engine::log::StartCapture();
    bool loaded = false;
    // The file name alpha belongs to sg01-firstlight, which has index 1 in the sorted list.
    c->SetCurrentSongTo(
        "alpha", [&] { loaded = true; }, nullptr);
    EXPECT_TRUE(loaded) << "a resource song loads within the call";
    EXPECT_EQ(c->CurrentSong, 1);
    ASSERT_NE(c->Song, nullptr);
    EXPECT_EQ(c->Song->name, "alpha");
    EXPECT_TRUE(engine::log::CapturedContains("Set2"));
    EXPECT_TRUE(engine::log::CapturedContains("Success: 1"));
    engine::log::StopCapture();

    // With no match the success callback must not run and the index must stay at 1.
    c->SetCurrentSongTo(
        "Alpha", [] { FAIL() << "file names are case-sensitive"; }, nullptr);
    EXPECT_EQ(c->CurrentSong, 1);
    // Index 0 is sg04-bravo. Setting the field by hand loads nothing; LoadCurrentSong reads the
    // index when it is called.
    c->CurrentSong = 0;
    loaded = false;
    c->LoadCurrentSong([&] { loaded = true; }, nullptr);
    EXPECT_FALSE(loaded) << "sg04-bravo is not among the resources; it loads from the data folder";
}

// The export is checked twice: its text against one known row, then every row imported again and
// compared with the song at the same list position.
TEST(Catalogue, ExportWritesTheHeaderAndEveryRowAndReadsBackTheSame) {
    Harness h(Options());
    WriteProfile(h.DataDir(), [](::Profile& p) { p.UnlockedSongIDs = {"sg04-bravo"}; });
    LoadRoot();
    ASSERT_TRUE(StepUntilCatalogueReady(h));
    std::string path = h.DataDir() + "/export.csv";
    ASSERT_TRUE(Catalogue()->ExportCSV(path));
    auto text = engine::ReadTextFile(path);
    ASSERT_TRUE(text);
    // The +1 takes the line feed into the substring, to match kHeader, which ends with one.
    EXPECT_EQ(text->substr(0, text->find('\n') + 1), kHeader);
    // The line feeds at both ends tie the match to a whole row, so extra cells before or after it
    // would fail. The unlock-type is 2 because the current Status is written, not the gem lock the
    // database gave.
    EXPECT_NE(text->find("\nsg04-bravo,Bravo Tone,Fixture Band,bravo,.mp3,Song04,bravo,150,2,1,1,2\n"),
              std::string::npos)
        << "the export records the player's unlock as Unlocked (2):\n"
        << *text;
    auto table = CSVParser::ToTable(text, false, false);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), Catalogue()->Songs.size());
    // Rows are matched by index, which relies on the export writing the songs in list order.
    for (std::size_t i = 0; i < table->size(); ++i) {
        SongData back;
        ASSERT_TRUE(back.Import((*table)[i]));
        const SongData& original = *Catalogue()->Songs[i];
        EXPECT_EQ(back.ID, original.ID);
        EXPECT_EQ(back.NameOnCloud, original.NameOnCloud);
        EXPECT_EQ(back.Status, original.Status);
        EXPECT_EQ(back.Difficulty, original.Difficulty);
        EXPECT_EQ(back.IsHard, original.IsHard);
        EXPECT_EQ(back.ProgressionRequirement, original.ProgressionRequirement);
    }
}
