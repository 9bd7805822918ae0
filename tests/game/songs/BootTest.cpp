// The boot sequence as a player meets it: the tutorial on the very first start, the menu with its
// song afterwards, a downloaded song from the cache, and the notice when a song cannot be synced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "SongsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "gameplay/GameplayController.h"

using namespace songs_test;
using engine::testkit::Harness;

namespace {
// Names the active scene only. A notice loaded on top of it does not change this, which the notice
// tests rely on.
std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name(); }

// Writes the profile of a player who has started the game before. It needs the harness for its
// data folder and must run before LoadRoot, or the boot would go the way of a first start.
void Returning(const std::string& dataDir, std::string menuSong = "sg01-firstlight") {
    WriteProfile(dataDir, [&](::Profile& p) {
        p.IsFirstTime = false;
        p.CurrentBGM = menuSong;
    });
}

// Both files are needed for the cached song. copy_file throws when a source is missing or a target
// already exists, so a broken fixture stops the test during its set-up.
void CopyCachedBravo(const std::string& dataDir) {
    for (const char* f : {"bravo.mp3", "bravo.bin"})
        std::filesystem::copy_file(Fixtures() + "/cache/" + f, dataDir + "/" + f);
}
}  // namespace

TEST(Boot, FirstStartGoesStraightIntoTheTutorialWithTheMenuSong) {
    Harness h(Options());
    LoadRoot();
    engine::log::StartCapture();
    // The limit is counted in frames. At 60 frames a second, 800 frames are about 13 s, which
    // leaves room beyond the 9 s expected below.
    ASSERT_TRUE(h.StepUntil([] { return ActiveScene() == "InGame"; }, 800));
    engine::log::StopCapture();
    // 1 s of catalogue set-up, 1.5 s, 0.5 s, and 6 s for the graphics notice of a first start.
    EXPECT_NEAR(engine::Time::TimeSinceStart(), 9.0, 0.1);
    GameManager* game = Game();
    EXPECT_TRUE(game->TutorialMode);
    EXPECT_EQ(game->TargetSceneName, "Song01");
    EXPECT_EQ(game->LastTargetSceneName, "Song01") << "backed up once the tutorial song is current";
    AudioManager* c = Catalogue();
    EXPECT_EQ(c->CurrentSongNameOnCloud, "sg01-firstlight");
    EXPECT_EQ(c->CurrentSong, c->GetIndexOf("sg01-firstlight"));
    ASSERT_NE(c->Song, nullptr);
    // The song carries the name of its audio file without the extension, not its ID in the
    // database.
    EXPECT_EQ(c->Song->name, "alpha");
    EXPECT_EQ(game->Lives, 5);
    EXPECT_TRUE(engine::log::CapturedContains("RESET revive data"));
    EXPECT_TRUE(std::filesystem::exists(h.DataDir() + "/rv-user-data.save"))
        << "the first start writes the profile";
    ASSERT_TRUE(Persistent::Instance->GameTheme);
    EXPECT_EQ(Persistent::Instance->GameTheme->name, "Midnight Mountains");
    EXPECT_EQ(Persistent::Instance->GameTheme->transform.parent(), &Persistent::Instance->transform());
}

TEST(Boot, ReturningPlayerGetsTheMenuAndItsSongLooped) {
    Harness h(Options());
    Returning(h.DataDir());
    LoadRoot();
    ASSERT_TRUE(h.StepUntil([] { return ActiveScene() == "Menu"; }, 400));
    // The same steps as on a first start without the 6 s notice: 1 + 1.5 + 0.5 = 3 s.
    EXPECT_NEAR(engine::Time::TimeSinceStart(), 3.0, 0.1);
    EXPECT_FALSE(Game()->TutorialMode);
    // Gives the menu two frames to start its music before the controller is read.
    h.Step(2);
    MusicController* music = AudioController::CurrentMusic();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_NEAR(music->SongLength(), 1.5, 0.01);
    float before = music->CurrentPosition();
    h.Step(120);  // 2 s: past the end of the 1.5 s song
    EXPECT_TRUE(music->IsPlaying()) << "the menu song loops";
    // The position wraps at the song length: starting from 0.03 s, 2 s later it is 2.03 - 1.5 =
    // 0.53 s.
    EXPECT_NEAR(music->CurrentPosition(), std::fmod(before + 2.0, music->SongLength()), 0.02);
}

TEST(Boot, ATabletScreenGetsTheTabletMenu) {
    auto o = Options();
    // The size must be in the options before the harness is built; the boot picks the menu scene
    // by the screen.
    o.width = 768;
    o.height = 1024;
    Harness h(o);
    Returning(h.DataDir());
    LoadRoot();
    ASSERT_TRUE(h.StepUntil([] { return ActiveScene() == "Menu IPad"; }, 400));
}

TEST(Boot, ADownloadedSongPlaysFromTheDataFolder) {
    Harness h(Options());
    Returning(h.DataDir(), "sg04-bravo");
    // Profile and song files both have to be in place before LoadRoot starts the boot.
    CopyCachedBravo(h.DataDir());
    LoadRoot();
    // The cached song is decoded on a worker before the menu opens.
    ASSERT_TRUE(h.StepUntil([] { return ActiveScene() == "Menu"; }, engine::testkit::kWorkerDeadline));
    ASSERT_NE(Catalogue()->Song, nullptr);
    // A song from the data folder is not named after its file: bravo.mp3 goes by "song.mp3",
    // unlike the shipped songs.
    EXPECT_EQ(Catalogue()->Song->name, "song.mp3");
    EXPECT_NEAR(Catalogue()->Song->Length(), 3.0, 0.01);
    EXPECT_EQ(Catalogue()->Song->channels, 2);
}

TEST(Boot, ASongThatCannotBeSyncedShowsTheNoticeAndGoesOnWithTheFirstLocalSong) {
    Harness h(Options());
    // The same menu song as in the test before, but without its cached files, so it has to be
    // synced and cannot be.
    Returning(h.DataDir(), "sg04-bravo");
    LoadRoot();
    ASSERT_TRUE(
        h.StepUntil([] { return engine::SceneManager::GetSceneByName("OkMessage").isLoaded(); }, 200));
    GameManager* game = Game();
    EXPECT_EQ(game->MessageBox.Title, "Failed");
    EXPECT_EQ(game->MessageBox.Content, AudioManager::kSyncFailed);
    // The check above compares the constant with itself; this one pins the wording the player
    // reads.
    EXPECT_STREQ(AudioManager::kSyncFailed, "An error occurred while syncing data");
    EXPECT_EQ(game->MessageBox.Type, MessageBoxType::OkButton);
    EXPECT_EQ(ActiveScene(), "Root") << "the notice opens on top of the start scene";
    // 600 frames are 10 s, more than three times what a normal boot to the menu takes.
    h.Step(600);
    EXPECT_EQ(ActiveScene(), "Root") << "nothing goes on while the notice is up";
    // The answer is sent twice, as a double tap would do, and the boot must still end in the menu.
    game->OnMessageResultReceived(MessageBoxResult::Ok);
    game->OnMessageResultReceived(MessageBoxResult::Ok);
    ASSERT_TRUE(h.StepUntil([] { return ActiveScene() == "Menu"; }, 300));
    ASSERT_NE(Catalogue()->Song, nullptr) << "the first local song plays instead";
    EXPECT_EQ(Catalogue()->Song->name, "alpha");
}

TEST(Boot, AShippedMenuSongThatDoesNotLoadFallsBackToTheNextLocalSongAndSaysSo) {
    // The broken song has order 0 and the good one order 2, so the fallback has to move on from
    // the very first entry.
    const std::string database =
        "song-id,name,artist,filename,file-extension,scene-name,name-on-cloud,cost,unlock-type,order,is-hard,"
        "progression\n"
        "sg00-broken,Broken Tone,Fixture Band,broken,.mp3,Song01,local,0,2,0,0,0\n"
        "sg01-firstlight,Alpha Tone,Fixture Band,alpha,.mp3,Song01,local,0,2,2,0,0\n";
    struct Case {
        const char* what;
        // No value means the file is never written, while an empty string means a file of zero
        // bytes.
        std::optional<std::string> resource;  // the broken song's audio among the resources
    };
    for (const Case& c : {Case{"no audio resource", std::nullopt}, Case{"an empty audio resource", ""}}) {
        SCOPED_TRACE(c.what);
        // The copy is made before the harness and destroyed after it, so the resource folder
        // exists for as long as the game runs on it.
        ResourceCopy res(database);
        // Tests whether there is a value, not whether it has content, so the empty string still
        // creates the file.
        if (c.resource) std::ofstream(res.Dir() + "/Audio/Songs/broken.mp3") << *c.resource;
        Harness h(Options(res.Dir()));
        Returning(h.DataDir(), "sg00-broken");
        LoadRoot();
        ASSERT_TRUE(h.StepUntil([] { return engine::SceneManager::GetSceneByName("OkMessage").isLoaded(); },
                                engine::testkit::kWorkerDeadline));
        GameManager* game = Game();
        EXPECT_EQ(game->MessageBox.Title, "Failed");
        EXPECT_EQ(game->MessageBox.Content, AudioManager::kLocalSongFailed)
            << "a song that ships with the game was not synced";
        // Checked before the notice is answered: the replacement song does not wait for the
        // player.
        ASSERT_NE(Catalogue()->Song, nullptr) << "the next local song is loaded before the notice";
        EXPECT_EQ(Catalogue()->Song->name, "alpha");
        EXPECT_EQ(ActiveScene(), "Root");
        game->OnMessageResultReceived(MessageBoxResult::Ok);
        ASSERT_TRUE(h.StepUntil([] { return ActiveScene() == "Menu"; }, 300));
        h.Step(2);
        MusicController* music = AudioController::CurrentMusic();
        ASSERT_NE(music, nullptr);
        EXPECT_TRUE(music->IsPlaying()) << "the menu is not silent";
        EXPECT_NEAR(music->SongLength(), 1.5, 0.01);
        // The fallback lasts for this session only; the player's choice is not overwritten by a
        // song that was merely a substitute.
        EXPECT_EQ(PlayerProfile()->CurrentBGM, "sg00-broken") << "the profile is left as it is";
    }
}

TEST(Boot, AMenuSongThatIsNoLongerInTheDatabaseFallsBackToTheFirstStartSong) {
    Harness h(Options());
    Returning(h.DataDir(), "sg77-removed");
    LoadRoot();
    // Capture starts before the first frame is stepped, because the song is chosen during the
    // frames of the boot.
    engine::log::StartCapture();
    // The menu is reached without any answer being sent, so this fallback is logged and does not
    // stop the boot with a notice.
    ASSERT_TRUE(h.StepUntil([] { return ActiveScene() == "Menu"; }, 400));
    EXPECT_TRUE(engine::log::CapturedContains(
        "The menu song sg77-removed is not in the song database; playing sg01-firstlight"));
    engine::log::StopCapture();
    ASSERT_NE(Catalogue()->Song, nullptr);
    EXPECT_EQ(Catalogue()->Song->name, "alpha");
}

TEST(Boot, AnEmptySongListStillReachesTheMenu) {
    // Passing no database text is how this test gets an empty song list.
    ResourceCopy res(std::nullopt);
    Harness h(Options(res.Dir()));
    Returning(h.DataDir());
    LoadRoot();
    engine::log::StartCapture();
    ASSERT_TRUE(h.StepUntil([] { return ActiveScene() == "Menu"; }, 400));
    EXPECT_TRUE(engine::log::CapturedContains("The song list is empty; the game starts without music"));
    engine::log::StopCapture();
    // A null song is a valid state after the boot, so code that uses the catalogue's song has to
    // allow for it.
    EXPECT_EQ(Catalogue()->Song, nullptr);
}
