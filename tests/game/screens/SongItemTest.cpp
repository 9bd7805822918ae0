// A song entry away from the plain list: the next-song offer (which song it points at, and the
// interstitial before an unlocked next song), and an entry of the player's own song.
#include <fstream>

#include "MenuTestSupport.h"
#include "ads/Mediation.h"
#include "engine/core/Resources.h"
#include "screens/gameover/LevelFinalizer.h"
#include "screens/songitem/NextSongSetter.h"
#include "services/ads/AdManager.h"

using namespace menu_test;
using sdk::ads::Mediation;
using sdk::ads::ShowingKind;

namespace {
std::vector<std::shared_ptr<SongData>> Songs(std::initializer_list<SongStates> states) {
    std::vector<std::shared_ptr<SongData>> out;
    for (SongStates s : states) {
        auto song = std::make_shared<SongData>();
        // Read before the push, so the id is the song's position: the first is s0, the second s1.
        // The expected values in the table below rely on this.
        song->ID = "s" + std::to_string(out.size());
        song->Status = s;
        out.push_back(song);
    }
    return out;
}

// A next-song offer over the menu, as the game-over screen shows one.
DataLinker* NextSongOffer() {
    engine::Prefab item = engine::Resources::LoadTemplate("Prefabs/SongItem");
    engine::GameObject* go =
        engine::World::Instantiate(item, std::nullopt, std::nullopt, &Game::Menu()->transform());
    auto* d = go->GetComponent<DataLinker>();
    // Set, like the setter component added next, before a frame has run on the new entry. Callers
    // step once afterwards and only then read SongID.
    d->IsNextSong = true;
    go->AddComponent<NextSongSetter>();
    return d;
}
}  // namespace

TEST(NextSong, IsTheFirstSongAfterTheCurrentOneThatIsNotHiddenWrappingRound) {
    using S = SongStates;
    struct Case {
        std::vector<std::shared_ptr<SongData>> songs;
        int current;
        // In the third row the current song is s1; s2 and s3 are hidden, so the search wraps round
        // to s0. In the fourth, s1 is hidden and the search comes back to the current s0 itself.
        // Index 7 in a list of two gives the first song that is not hidden, s0.
        std::string expected;
    } cases[] = {
        {Songs({S::Unlocked, S::LockedByGems, S::LockedByAds}), 0, "s1"},
        {Songs({S::Unlocked, S::Hidden, S::LockedByAds}), 0, "s2"},
        {Songs({S::Unlocked, S::LockedByAds, S::Hidden, S::Hidden}), 1, "s0"},  // wraps round
        {Songs({S::Unlocked, S::Hidden}), 0, "s0"},  // only the current song is left
        {Songs({S::Hidden, S::Hidden}), 0, ""},
        {Songs({S::Unlocked, S::LockedByAds}), 7, "s0"},  // a current index outside the list
        {Songs({}), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(NextSongSetter::NextSongID(c.songs, c.current), c.expected);
    }
}

TEST(NextSong, AnUnlockedNextSongPlaysAfterAnInterstitialUnlessThePlayerIsNew) {
    for (bool firstRun : {false, true}) {
        SCOPED_TRACE(firstRun);
        Game g;
        AudioManager* catalogue = Game::Catalogue();
        // The offer is worked out from this index, so it has to be set before the offer is created
        // and stepped.
        catalogue->CurrentSong = catalogue->GetIndexOf("sg01-firstlight");
        Game::Player()->IsFirstTime = firstRun;
        // An earlier interstitial request has loaded one by now, as on the game-over screen.
        Talmer::Services::AdManager::ShowInterstitialAd(nullptr);
        // Makes sure an interstitial is ready in both passes. When the new player then gets none,
        // it is not for lack of a loaded ad.
        ASSERT_TRUE(g.h.StepUntil([] { return Mediation::IsInterstitialReady(); }, 120));
        DataLinker* offer = NextSongOffer();
        g.h.Step();
        ASSERT_EQ(offer->SongID, "sg02-paperlanterns");
        Game::Tap(offer->PlayButton.Get());
        // For a returning player the loading screen must stay shut for 0.3 seconds and open only
        // after the ad is closed. A new player gets no PressClose, so an ad that held the song
        // back would fail the wait below.
        if (!firstRun) {
            EXPECT_EQ(Mediation::Showing(), ShowingKind::Interstitial);
            EXPECT_FALSE(g.LoadingOpened(0.3)) << "the song waits for the interstitial";
            Mediation::PressClose();
        }
        ASSERT_TRUE(g.LoadingOpened());
        EXPECT_EQ(catalogue->CurrentSong, catalogue->GetIndexOf("sg02-paperlanterns"));
        EXPECT_EQ(catalogue->CurrentSongNameOnCloud, "local");
        // Holds in both passes: the returning player's flag was false from the start, the new
        // player's must be cleared and saved.
        EXPECT_FALSE(SavedProfile(g.h.DataDir()).IsFirstTime) << "starting a song ends the first run";
    }
}

TEST(NextSong, ALockedNextSongAsksAboutTheNextSong) {
    Game g([](::Profile& p) { p.Gem = 10; });
    Game::Catalogue()->CurrentSong = Game::Catalogue()->GetIndexOf("sg02-paperlanterns");
    DataLinker* offer = NextSongOffer();
    g.h.Step();
    ASSERT_EQ(offer->SongID, "sg03-tidalrush");
    // The tap goes to the ad button because the song is locked. The wording of the box is what
    // tells this offer from a plain list entry.
    Game::Tap(offer->PlayWithAdButton.Get());
    MessageBoxUI* box = g.Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Content->text, "Watch an ad to unlock and play next song?");
}

TEST(OwnSong, AnOwnSongsEntryOpensTheAnalysisWithItsPath) {
    std::string path = engine::testkit::MakeTempDir("ravlune-own") + "/Night Drive.mp3";
    // The file must exist before the game starts with its path in the profile. Its content does
    // not matter, as the test goes no further than the opening of the analysis scene and the path
    // handed to it.
    std::ofstream(path) << "not really music";
    Game g([&](::Profile& p) { p.LocalSongPaths = {path}; });
    Game::Menu()->SwitchTab(MenuUI::kMySongsTab);
    g.h.Step(2);
    ASSERT_EQ(Game::Items().size(), 1u);
    // Own songs are keyed by their full path where catalogue songs use an id.
    EXPECT_EQ(Game::Player()->Stars.count(path), 1u) << "an own song gets a stars entry";
    Game::Tap(Game::Items()[0]->PlayButton.Get());
    ASSERT_TRUE(
        g.h.StepUntil([] { return engine::SceneManager::GetSceneByName("AnalyzeSong").isLoaded(); }, 60));
    EXPECT_EQ(GameContext::Run().CustomSongPath, path);
}

TEST(OwnSong, ShowsTheStarsAndBestScoreTheResultsKeepUnderItsPath) {
    std::string path = engine::testkit::MakeTempDir("ravlune-own") + "/Night Drive.mp3";
    std::ofstream(path) << "not really music";
    Game g([&](::Profile& p) { p.LocalSongPaths = {path}; });
    // Finds the entry anew each time, because the reload in the loop below replaces the menu and
    // its items. An empty list gives null, which the callers assert on.
    auto ownItem = [&g] {
        Game::Menu()->SwitchTab(MenuUI::kMySongsTab);
        g.h.Step(2);
        EXPECT_EQ(Game::Items().size(), 1u);
        return Game::Items().empty() ? nullptr : Game::Items()[0];
    };
    DataLinker* item = ownItem();
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->Stars->fillAmount, 0.0f);
    EXPECT_FALSE(item->HighScoreDisplayer->gameObject()->activeSelf()) << "no best score before a run";

    // Played from its entry, then the results screen records the run under the path it was given.
    Game::Tap(item->PlayButton.Get());
    // The path the game itself stored is passed to the finalizer below, so the results are kept
    // under the same key that the entry later reads.
    ASSERT_EQ(GameContext::Run().CustomSongPath, path);
    struct Run {
        int stars, score;
        float fill;
        const char* best;
        const char* control;
    };
    // The fill is the best star count out of three. The second run is worse in both values, so 2/3
    // and 4321 must stay. The third brings all three stars, which fills the bar and turns the
    // control from Play to Endless.
    for (const Run& r :
         {Run{2, 4321, 2.0f / 3.0f, "Best 4321", "Play"}, Run{1, 900, 2.0f / 3.0f, "Best 4321", "Play"},
          Run{3, 5000, 1.0f, "Best 5000", "Endless"}}) {
        SCOPED_TRACE(r.score);
        LevelFinalizer::FinalizeCustomLevel(*Game::Player(), GameContext::Run().CustomSongPath, r.stars,
                                            r.score);
        // Remembers the menu from before the reload. Without waiting for it to go, the next
        // condition could be met at once by the old menu, and the checks would read stale entries.
        engine::Ref<MenuUI> old(Game::Menu());
        engine::SceneManager::LoadSceneAsync("Menu");
        ASSERT_TRUE(g.h.StepUntil([&old] { return !old && Game::Menu() && !Game::Entries().empty(); }, 120));
        g.h.Step(2);
        item = ownItem();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->SongID, path);
        EXPECT_FLOAT_EQ(item->Stars->fillAmount, r.fill) << "the best stars, not the last run's";
        ASSERT_TRUE(item->HighScoreDisplayer->gameObject()->activeSelf());
        EXPECT_EQ(item->HighScoreDisplayer->text, r.best);
        EXPECT_EQ(Game::ShownControl(item), r.control);
    }
    ProfileStorage saved = SavedProfile(g.h.DataDir());
    // The best of the three runs must also reach the file: 3 from 2, 1 and 3 stars, and 5000 from
    // the scores 4321, 900 and 5000.
    EXPECT_EQ(saved.Stars.at(path), 3);
    EXPECT_EQ(saved.HighScore->at(path), 5000);
}
