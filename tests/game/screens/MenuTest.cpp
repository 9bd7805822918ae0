// The main menu as a player meets it: every song of the database listed with the control its
// state calls for, the three tabs, unlocking with gems and by an ad (with the boxes that say why
// not), favourites that outlive a restart, and the 50-gem reward. The shipped game runs from its
// first scene; the save file on disk is what each test checks in the end.
#include <fstream>

#include "MenuTestSupport.h"
#include "ads/Mediation.h"
#include "screens/menu/TabInfo.h"
#include "screens/shop/ShopUI.h"

using namespace menu_test;
using sdk::ads::Mediation;
using sdk::ads::ShowingKind;

namespace {
bool Contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Child order of the tab group is the tab index: 0 all songs, 1 favourites, 2 own songs. An unset
// group gives null, which Tap() reports as a failed assertion. The menu itself must already be
// open.
engine::GameObject* Tab(int index) {
    engine::GameObject* group = Game::Menu()->TabGroup.Get();
    return group ? group->transform.GetChild(index)->gameObject() : nullptr;
}

// The label is found by its path below the menu's transform, so moving or renaming an object on
// that path makes this return null instead of the text.
engine::UIText* GemLabel() {
    engine::Transform* t = Game::Menu()->transform().Find("TopBar/Gems/Quantity");
    return t ? t->gameObject()->GetComponent<engine::UIText>() : nullptr;
}

// Steps until the ad stand-in has a rewarded video loaded (its load delay is game time).
void UntilVideoLoaded(Game& g) { g.h.Step(30); }
}  // namespace

TEST(Menu, ListsEverySongOfTheDatabaseWithTheControlItsStateCallsFor) {
    // The profile is written to disk before the first scene loads, so these values reach the menu
    // by way of the save file. Together they cover full stars, partial stars, an earlier purchase
    // and a chosen background song.
    Game g([](::Profile& p) {
        p.Gem = 321;
        p.Stars["sg02-paperlanterns"] = 3;  // endless play opens with three stars
        p.Stars["sg01-firstlight"] = 2;
        p.UnlockedSongIDs = {"sg05-copperhorizon"};
        p.CurrentBGM = "sg01-firstlight";
    });
    AudioManager* catalogue = Game::Catalogue();
    std::vector<engine::GameObject*> entries = Game::Entries();
    ASSERT_FALSE(entries.empty());
    // The own-songs entry has no DataLinker. Items() relies on that to leave it out, so the first
    // entry and the first item are different objects.
    EXPECT_EQ(entries.front()->GetComponent<DataLinker>(), nullptr) << "the own-songs entry comes first";

    std::vector<std::string> expectedOrder, listed;
    // The expected order is built from the catalogue instead of being written out, so a song added
    // to the database needs no change here.
    for (const auto& song : catalogue->Songs)
        if (song->Status != SongStates::Hidden) expectedOrder.push_back(song->ID);
    for (DataLinker* d : Game::Items()) listed.push_back(d->SongID);
    EXPECT_EQ(listed, expectedOrder) << "every song but the hidden ones, in list order";
    // Two empty lists would compare equal above; this lower bound makes sure there was something
    // to compare.
    ASSERT_GE(catalogue->Songs.size(), 8u);

    // The control is the string ShownControl() returns. It joins the names with "+" when several
    // controls are active, so matching "Play" also proves that the other three are hidden. The
    // cost text stays on a song that is already bought: sg05 shows Play and still reads 150.
    struct Case {
        const char* id;
        const char* control;
        bool watchHint;
        const char* cost;
    } cases[] = {
        {"sg01-firstlight", "Play", false, "0"},
        {"sg02-paperlanterns", "Endless", false, "0"},
        {"sg03-tidalrush", "PlayWithAd", true, "0"},
        {"sg04-neonharbor", "PlayWithAd", true, "0"},
        {"sg06-starlitparade", "PayGems", false, "100"},
        {"sg05-copperhorizon", "Play", false, "150"},  // bought earlier
        {"sg07-glasscanyon", "PayGems", false, "250"},
        {"sg08-stormcircuit", "PayGems", false, "400"},
    };
    for (const Case& c : cases) {
        // Names the song in each failure message, since all the cases share the same expectations.
        SCOPED_TRACE(c.id);
        DataLinker* d = Game::Item(c.id);
        // A missing entry ends the whole test here, before the pointer is used below.
        ASSERT_NE(d, nullptr);
        auto song = catalogue->GetSongByID(c.id);
        EXPECT_EQ(d->SongName->text, song->Name);
        EXPECT_EQ(d->SongArtist->text, song->Artist);
        EXPECT_EQ(Game::ShownControl(d), c.control);
        EXPECT_EQ(d->WatchVideoText->gameObject()->activeSelf(), c.watchHint);
        EXPECT_EQ(d->CostDisplayer->text, c.cost);
        EXPECT_FALSE(d->FavoriteButton->isOn);
        EXPECT_FALSE(d->EndlessTag->activeSelf());
        EXPECT_FALSE(d->HardTag->activeSelf());
    }
    // Two of three stars fill 2/3 of the image, about 0.667. The tolerance absorbs float rounding.
    EXPECT_NEAR(Game::Item("sg01-firstlight")->Stars->fillAmount, 2.0f / 3.0f, 1e-5);
    EXPECT_EQ(Game::Item("sg09-quietorbit"), nullptr) << "a hidden song is not listed";

    EXPECT_EQ(Game::Menu()->SongTitle->text, "First Light") << "the background song's title";
    EXPECT_EQ(MenuUI::CurrentTabIndex, MenuUI::kAllTab);
    EXPECT_TRUE(Tab(0)->GetComponent<engine::UIToggle>()->isOn);
    auto* gemLabel = GemLabel();
    ASSERT_NE(gemLabel, nullptr);
    EXPECT_EQ(gemLabel->text, "321");
}

TEST(Menu, ASongOfTheContentServerSaysItIsFetchedUntilItsFilesAreInTheDataFolder) {
    // Neon Harbor was downloaded on an earlier run; the other server songs were not.
    std::string dataDir = engine::testkit::MakeTempDir("ravlune-menu-cache");
    // Both files must be in place before the game is built on this folder. Each temporary stream
    // closes at the end of its statement, so the contents are on disk by then.
    std::ofstream(dataDir + "/neonharbor.mp3") << std::string(20000, 'a');
    std::ofstream(dataDir + "/neonharbor.bin") << "chart";
    Game g({}, {}, dataDir);
    AudioManager* catalogue = Game::Catalogue();
    int downloadable = 0;
    for (DataLinker* d : Game::Items()) {
        SCOPED_TRACE(d->SongID);
        auto song = catalogue->GetSongByID(d->SongID);
        ASSERT_NE(d->DownloadTag, nullptr);
        // Songs that ship with the game need no download, so of the server songs just sg04, whose
        // two files were written above, counts as fetched. The tag must show on the rest.
        const bool fetched = song->IsLocal() || song->ID == "sg04-neonharbor";
        EXPECT_EQ(d->DownloadTag->activeSelf(), !fetched);
        downloadable += !fetched;
        EXPECT_FALSE(d->HighScoreDisplayer->gameObject()->activeSelf())
            << "best scores are shown on own songs";
    }
    // With a catalogue of local songs alone the loop would pass without one visible tag; this
    // makes sure the tag was seen on at least three.
    EXPECT_GE(downloadable, 3);
}

TEST(Menu, BothMenusShowTheStarsAndUnlocksOfTheLatestRunWhenTheyOpenAgain) {
    // The size picks the menu scene through MenuSceneFor(), so the same steps run once on the
    // phone layout and once on the tablet layout.
    for (auto [width, height] : {std::pair{540, 960}, std::pair{768, 1024}}) {
        SCOPED_TRACE(width);
        Game g({}, {}, {}, width, height);
        const std::string menu = Ravlune::MenuSceneFor(width, height);
        DataLinker* before = Game::Item("sg03-tidalrush");
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(Game::ShownControl(before), "PlayWithAd");
        // What a run and an unlock elsewhere leave in the profile; the menu reads it when it opens.
        Game::Player()->Stars["sg03-tidalrush"] = 3;
        // These edits go to the profile in memory, not to the save file, and the menu that is
        // already open is not asked to refresh.
        Game::Player()->Stars["sg01-firstlight"] = 1;
        Game::Player()->UnlockedSongIDs.push_back("sg07-glasscanyon");
        // This reference turns empty when the old menu is destroyed. Waiting for that keeps the
        // checks below from reading the old list, because Game::Menu() alone could still return
        // the previous menu while the scene loads.
        engine::Ref<MenuUI> old(Game::Menu());
        engine::SceneManager::LoadSceneAsync(menu);
        ASSERT_TRUE(g.h.StepUntil([&old] { return !old && Game::Menu() && !Game::Entries().empty(); }, 120));
        g.h.Step(2);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), menu);
        EXPECT_FLOAT_EQ(Game::Item("sg03-tidalrush")->Stars->fillAmount, 1.0f);
        // The song was never unlocked, yet three stars replace its ad control with endless play.
        EXPECT_EQ(Game::ShownControl(Game::Item("sg03-tidalrush")), "Endless");
        // One star of three fills 1/3. sg01 had no stars set before, so this value can come only
        // from the edit above.
        EXPECT_NEAR(Game::Item("sg01-firstlight")->Stars->fillAmount, 1.0f / 3.0f, 1e-5);
        EXPECT_EQ(Game::ShownControl(Game::Item("sg07-glasscanyon")), "Play");
    }
}

TEST(Menu, TheTabsListAllSongsTheFavouritesAndTheOwnSongs) {
    std::string ownSong = engine::testkit::MakeTempDir("ravlune-own") + "/My Summer Tune.mp3";
    // The content is plain text on purpose: listing an own song takes its title from the file
    // name, without the folder and the extension, and does not need playable audio.
    std::ofstream(ownSong) << "not really music";
    for (bool withFavourites : {false, true}) {
        SCOPED_TRACE(withFavourites);
        Game g([&](::Profile& p) {
            // sg09 is hidden in the catalogue, so it must drop out of the tab although the profile
            // names it. The other two are expected in the order the profile holds them.
            if (withFavourites) p.FavoriteSongIDs = {"sg03-tidalrush", "sg01-firstlight", "sg09-quietorbit"};
            p.LocalSongPaths = {ownSong};
        });
        // Taken on the first tab, to compare with after going through the other two.
        size_t all = Game::Items().size();

        Game::Tap(Tab(1));
        // Gives the list time to be rebuilt. Entries() already skips objects that are being
        // destroyed, so leftovers of the previous tab are not counted.
        g.h.Step(2);
        EXPECT_EQ(MenuUI::CurrentTabIndex, MenuUI::kFavoritesTab);
        EXPECT_TRUE(Tab(1)->GetComponent<engine::UIToggle>()->isOn);
        EXPECT_FALSE(Tab(0)->GetComponent<engine::UIToggle>()->isOn) << "one tab is on at a time";
        std::vector<std::string> favourites;
        for (DataLinker* d : Game::Items()) {
            favourites.push_back(d->SongID);
            EXPECT_TRUE(d->FavoriteButton->isOn);
        }
        const std::vector<std::string> expected =
            withFavourites ? std::vector<std::string>{"sg03-tidalrush", "sg01-firstlight"}
                           : std::vector<std::string>{};
        EXPECT_EQ(favourites, expected) << "a new profile has none; a hidden favourite is not listed";
        // Entries() counts what Items() filters out, so equal sizes mean that no entry without a
        // song is in the list. With no favourites both are 0.
        EXPECT_EQ(Game::Entries().size(), favourites.size()) << "no own-songs entry on the favourites";

        Game::Tap(Tab(2));
        g.h.Step(2);
        EXPECT_EQ(MenuUI::CurrentTabIndex, MenuUI::kMySongsTab);
        ASSERT_EQ(Game::Entries().size(), 2u) << "the own-songs entry, then the song";
        // Items() skips the own-songs entry, so index 0 here is the second entry of the list, the
        // song itself.
        DataLinker* own = Game::Items().at(0);
        EXPECT_EQ(own->SongName->text, "My Summer Tune");
        EXPECT_EQ(own->SongArtist->text, "");
        EXPECT_EQ(Game::ShownControl(own), "Play");
        EXPECT_FALSE(own->FavoriteButton) << "own songs have no favourite mark";

        Game::Tap(Tab(0));
        g.h.Step(2);
        // Returning to the first tab must bring back the full count, with neither lost nor doubled
        // entries.
        EXPECT_EQ(Game::Items().size(), all);
    }
}

TEST(Menu, UnlockingWithGemsPaysWhenThereAreEnoughAndOtherwiseSaysHowManyAreMissing) {
    // Starlit Parade costs 100 gems.
    struct Case {
        // The rows sit around two limits. Having exactly 100 gems is enough and leaves 0. The ad
        // is offered when its 50 gems would close the gap: 60 + 50 = 110 reaches 100, while 49 +
        // 50 = 99 does not, so that player is just told that 51 are missing.
        int gems;
        const char* title;  // the box shown, or "" when the song is bought at once
        const char* content;
        bool offersAd;
        int gemsAfter;
        bool unlocked;
    } cases[] = {
        {100, "", "", false, 0, true},
        {250, "", "", false, 150, true},
        {49, "Not Enough Gems", "You need 51 more gems to unlock this song", false, 49, false},
        {0, "Not Enough Gems", "You need 100 more gems to unlock this song", false, 0, false},
        {60, "Not Enough Gems", "You need 40 more gems. \nWatch an ad to get +50 gems and unlock this song?",
         true, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gems);
        Game g([&](::Profile& p) { p.Gem = c.gems; });
        DataLinker* d = Game::Item("sg06-starlitparade");
        ASSERT_NE(d, nullptr);
        Game::Tap(d->PayGemToPlayButton.Get());
        // An empty title marks the rows in which the purchase goes through without a box.
        if (*c.title) {
            // Box() steps one frame before it looks, which gives the new dialog time to fill in
            // its texts and buttons.
            MessageBoxUI* box = g.Box();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->Title->text, c.title);
            EXPECT_EQ(box->Content->text, c.content);
            EXPECT_EQ(box->OkButton->activeSelf(), !c.offersAd);
            EXPECT_EQ(box->OkAdButton->activeSelf(), c.offersAd);
            EXPECT_EQ(box->NoButton->activeSelf(), c.offersAd);
            // Both choices turn the offer down. The ad version has no plain OK button, so it is
            // dismissed with No.
            Game::Tap(c.offersAd ? box->NoButton.Get() : box->OkButton.Get());
            // A box answers half a second after the press. 40 steps at 60 a second are about 0.67
            // s, so the answer has arrived before the check that nothing starts.
            g.h.Step(40);
            EXPECT_FALSE(g.LoadingOpened(0.5)) << "nothing starts";
        } else {
            EXPECT_TRUE(g.LoadingOpened()) << "the bought song starts";
            EXPECT_EQ(Game::Catalogue()->CurrentSong, Game::Catalogue()->GetIndexOf("sg06-starlitparade"));
            EXPECT_EQ(GameContext::State()->TargetSceneName, "Song06");
            // The entry was fetched before the purchase and is read again here, so it must have
            // changed its control in place.
            EXPECT_EQ(Game::ShownControl(d), "Play");
        }
        // Read back from the disk, so a purchase held just in memory would fail. The catalogue's
        // own status is checked separately below, because both have to agree.
        ProfileStorage saved = SavedProfile(g.h.DataDir());
        EXPECT_EQ(saved.Gem, c.gemsAfter);
        EXPECT_EQ(Contains(saved.UnlockedSongIDs, "sg06-starlitparade"), c.unlocked);
        EXPECT_EQ(Game::Catalogue()->GetSongByID("sg06-starlitparade")->Status,
                  c.unlocked ? SongStates::Unlocked : SongStates::LockedByGems);
    }
}

TEST(Menu, AFewGemsShortAnAdTopsUpFiftyThenTheSongIsBoughtAndStarts) {
    Game g([](::Profile& p) { p.Gem = 60; });
    // The video's load delay is 0.2 s, or 12 steps, so 30 steps leave it ready before the offer is
    // accepted.
    UntilVideoLoaded(g);
    DataLinker* d = Game::Item("sg06-starlitparade");
    Game::Tap(d->PayGemToPlayButton.Get());
    MessageBoxUI* offer = g.Box();
    ASSERT_NE(offer, nullptr);
    Game::Tap(offer->OkAdButton.Get());
    // Seeing the video on screen first proves that the gems come from the ad path and that the
    // song does not start without it.
    ASSERT_TRUE(g.h.StepUntil([] { return Mediation::Showing() == ShowingKind::RewardedVideo; }, 120));
    ASSERT_TRUE(g.LoadingOpened(3)) << "the video ends, the gems are added, the song is bought and starts";
    ProfileStorage saved = SavedProfile(g.h.DataDir());
    EXPECT_EQ(saved.Gem, 10) << "60 + 50 - 100";
    EXPECT_TRUE(Contains(saved.UnlockedSongIDs, "sg06-starlitparade"));
}

TEST(Menu, UnlockingByAnAdAsksFirstAndUnlocksOnlyWhenTheVideoWasWatched) {
    struct Case {
        const char* name;
        // A fill rate of 0 means no video ever loads, while a failure code lets one load and then
        // fail to show. Both must end in the same error box and leave the song locked.
        Ads ads;
        bool answerYes;
        bool unlocked;
    } cases[] = {
        {"watched", Ads{}, true, true},
        {"declined", Ads{}, false, false},
        {"no ad to be had", Ads{.fillRate = 0}, true, false},
        {"the video fails to show", Ads{.showFailureCode = 520}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g({}, c.ads);
        // With a fill rate of 0 this merely lets half a second pass; the other rows have a video
        // ready afterwards.
        UntilVideoLoaded(g);
        DataLinker* d = Game::Item("sg03-tidalrush");
        ASSERT_NE(d, nullptr);
        Game::Tap(d->PlayWithAdButton.Get());
        MessageBoxUI* question = g.Box();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->Title->text, "Unlock Song");
        EXPECT_EQ(question->Content->text, "Watch an ad to unlock and play this song?");
        // This question is a plain yes/no box, so yes is OkButton, unlike the gem offer, which
        // uses OkAdButton.
        Game::Tap(c.answerYes ? question->OkButton.Get() : question->NoButton.Get());
        g.h.Step(40);  // the answer arrives half a second after the press
        if (!c.answerYes) {
            // A video begun by the answer at 0.5 s would still be running now, at about 0.67 s,
            // because it lasts another 0.5 s. None showing means that none was started.
            EXPECT_EQ(Mediation::Showing(), ShowingKind::None);
        } else if (c.unlocked) {
            ASSERT_TRUE(g.LoadingOpened(3));
            EXPECT_EQ(Game::Catalogue()->CurrentSong, Game::Catalogue()->GetIndexOf("sg03-tidalrush"));
            EXPECT_EQ(GameContext::State()->TargetSceneName, "Song03");
            EXPECT_EQ(Game::ShownControl(d), "Play");
        } else {
            // At most 5 s of waiting for a video, then the box that says none came.
            ASSERT_TRUE(g.h.StepUntil(
                [&] {
                    // Box() steps a frame itself, so each check of this condition also moves the
                    // game on. The title is compared because another box could be the newest one
                    // while the wait goes on.
                    MessageBoxUI* b = g.Box();
                    return b && b->Title->text == "Error";
                },
                420));
            EXPECT_EQ(g.Box()->Content->text,
                      "No Ads available. Please check your internet connection or try again later.");
            EXPECT_FALSE(g.LoadingOpened(0.2));
        }
        // The save file and the catalogue must both show the unlock in the watched row and in none
        // of the others.
        EXPECT_EQ(Contains(SavedProfile(g.h.DataDir()).UnlockedSongIDs, "sg03-tidalrush"), c.unlocked);
        EXPECT_EQ(Game::Catalogue()->GetSongByID("sg03-tidalrush")->Status,
                  c.unlocked ? SongStates::Unlocked : SongStates::LockedByAds);
    }
}

TEST(Menu, FavouritesOutliveARestartAndClearingOneOnTheFavouritesTabRemovesIt) {
    std::string dataDir = engine::testkit::MakeTempDir("ravlune-favourites");
    {
        // The inner scope ends this game before the next one starts on the same folder, as a real
        // restart would.
        Game g({}, {}, dataDir);
        Game::Tap(Game::Item("sg02-paperlanterns")->FavoriteButton->gameObject());
        Game::Tap(Game::Item("sg07-glasscanyon")->FavoriteButton->gameObject());
        // Read straight after the taps with no step in between, so a toggle has to save at once
        // and in the order the songs were marked.
        EXPECT_EQ(SavedProfile(dataDir).FavoriteSongIDs,
                  (std::vector<std::string>{"sg02-paperlanterns", "sg07-glasscanyon"}));
    }
    {
        // Started again with the same data folder; the save file is not rewritten first.
        engine::testkit::Harness h(Options(dataDir));
        // Game's constructor writes a default profile first, which would wipe the favourites, so
        // the scene is started by hand. Its static helpers still work, since they look things up
        // through the running game and not through a Game object.
        ASSERT_EQ(engine::SceneManager::LoadSceneNow("Boot"), "");
        ASSERT_TRUE(h.StepUntil([] { return engine::SceneManager::GetActiveScene().name() == "Menu"; }, 900));
        ASSERT_TRUE(h.StepUntil([] { return !Game::Items().empty(); }, 60));
        h.Step(2);
        EXPECT_TRUE(Game::Item("sg02-paperlanterns")->FavoriteButton->isOn);
        EXPECT_TRUE(Game::Item("sg07-glasscanyon")->FavoriteButton->isOn);
        EXPECT_FALSE(Game::Item("sg01-firstlight")->FavoriteButton->isOn);
        Game::Tap(Tab(1));
        h.Step(2);
        ASSERT_EQ(Game::Items().size(), 2u);
        Game::Tap(Game::Item("sg02-paperlanterns")->FavoriteButton->gameObject());
        // The entry is removed as a result of the tap; one step is all it may take to leave the
        // list.
        h.Step();
        ASSERT_EQ(Game::Items().size(), 1u) << "a cleared favourite leaves the favourites tab";
        EXPECT_EQ(Game::Items()[0]->SongID, "sg07-glasscanyon");
    }
    // Checked after the second game has ended, so the removal is shown to have reached the disk
    // and to have survived the shutdown.
    EXPECT_EQ(SavedProfile(dataDir).FavoriteSongIDs, std::vector<std::string>{"sg07-glasscanyon"});
    std::filesystem::remove_all(dataDir);
}

TEST(Menu, TheGemRewardCountsFiftyGemsInAndSavesThem) {
    Game g([](::Profile& p) { p.Gem = 13; });
    UntilVideoLoaded(g);
    auto* label = GemLabel();
    Game::Tap(Game::Menu()->RewardButton.Get());
    MessageBoxUI* question = g.Box();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->Title->text, "Gem Reward");
    EXPECT_EQ(question->Content->text, "Watch an ad to get 50 gems?");
    Game::Tap(question->OkButton.Get());
    // The answer takes 0.5 s and the video another 0.5 s before the count can begin; 240 steps
    // allow 4 s.
    ASSERT_TRUE(g.h.StepUntil([] { return Game::Menu()->CountingGems(); }, 240));
    // Ten steps, about 0.17 s, put the check in the middle of the count. The label must then be
    // strictly between 13 and 13 + 50 = 63, so a faster count could break this test.
    g.h.Step(10);
    int shown = std::stoi(label->text);
    EXPECT_GT(shown, 13) << "the label follows the count as it rises";
    EXPECT_LT(shown, 63);
    EXPECT_EQ(SavedProfile(g.h.DataDir()).Gem, 13) << "saved once the count is done";
    ASSERT_TRUE(g.h.StepUntil([] { return !Game::Menu()->CountingGems(); }, 120));
    EXPECT_EQ(Game::Player()->Gem, 63);
    EXPECT_EQ(SavedProfile(g.h.DataDir()).Gem, 63);
    // The label may trail the end of the count by a frame, so it gets one more step before its
    // final text is read.
    g.h.Step();
    EXPECT_EQ(label->text, "63");
}

TEST(Menu, LeavingTheMenuWhileTheRewardIsCountedStillGrantsAllOfIt) {
    Game g([](::Profile& p) { p.Gem = 13; });
    UntilVideoLoaded(g);
    Game::Tap(Game::Menu()->RewardButton.Get());
    Game::Tap(g.Box()->OkButton.Get());
    ASSERT_TRUE(g.h.StepUntil([] { return Game::Menu()->CountingGems(); }, 240));
    // Just a few steps, so the count is still under way when the menu is hidden and part of the
    // reward has yet to be added.
    g.h.Step(5);
    MenuUI::Hide();
    g.h.Step();
    // Hiding must settle the remainder exactly once: 13 + 50 = 63. Dropping the rest would leave
    // less, and adding the full reward on top of the counted part would give more.
    EXPECT_EQ(Game::Player()->Gem, 63);
    EXPECT_EQ(SavedProfile(g.h.DataDir()).Gem, 63);
}

TEST(Menu, TheGemRewardWithoutAnAdGivesNothing) {
    Game g([](::Profile& p) { p.Gem = 13; }, Ads{.fillRate = 0});
    // No wait for a video here, since with a fill rate of 0 none would come. The 420 steps below
    // outlast the wait for one that follows the answer.
    Game::Tap(Game::Menu()->RewardButton.Get());
    Game::Tap(g.Box()->OkButton.Get());
    ASSERT_TRUE(g.h.StepUntil(
        [&] {
            MessageBoxUI* b = g.Box();
            return b && b->Title->text == "Error";
        },
        420));
    EXPECT_EQ(Game::Player()->Gem, 13);
    EXPECT_EQ(SavedProfile(g.h.DataDir()).Gem, 13);
}

TEST(Menu, ATabletScreenListsTheSameSongsInTwoColumns) {
    Game g({}, {}, {}, 768, 1024);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu IPad");
    size_t shown = 0;
    // Adds 1 for each song that is not hidden, the same rule by which the phone list is checked.
    for (const auto& song : Game::Catalogue()->Songs) shown += song->Status != SongStates::Hidden;
    EXPECT_EQ(Game::Items().size(), shown);
    std::vector<engine::GameObject*> entries = Game::Entries();
    // Three entries are needed to prove the layout: two for the shared row and one that starts the
    // next row.
    ASSERT_GE(entries.size(), 3u);
    auto at = [&](int i) {
        return entries[static_cast<std::size_t>(i)]->GetComponent<engine::UIRect>()->PixelRect();
    };
    EXPECT_FLOAT_EQ(at(0).y, at(1).y) << "the own-songs entry and the first song share a row";
    EXPECT_LT(at(0).x + at(0).w, at(1).x);
    // Pixel y grows downwards here, so the third entry begins below the bottom edge of the first.
    EXPECT_GT(at(2).y, at(0).y + at(0).h);
    // At two pixels to a point, 44 points are 88 pixels.
    EXPECT_GE(at(0).h, 88) << "touch targets of at least 44 points";
}

TEST(Menu, TheShopAndTheSettingsOpenFromTheMenuAndTheMenuComesBackAfterTheShop) {
    Game g([](::Profile&) {});
    Game::Tap(Game::Menu()->ShopButton.Get());
    ASSERT_TRUE(g.h.StepUntil([] { return engine::SceneManager::GetSceneByName("Shop").isLoaded(); }, 120));
    // The menu may be either gone or inactive while the shop is open; both count as covered.
    EXPECT_FALSE(Game::Menu() && Game::Menu()->gameObject()->activeSelf()) << "the shop covers the menu";
    g.h.Step(2);  // the shop wires its buttons when it starts
    auto* shop = engine::World::FindObjectOfType<ShopUI>();
    ASSERT_NE(shop, nullptr);
    Game::Tap(shop->CloseButton.Get());
    ASSERT_TRUE(g.h.StepUntil([] { return !engine::SceneManager::GetSceneByName("Shop").isLoaded(); }, 180));
    // Looked up afresh through Instance() and not kept from before the shop, as the menu need not
    // be the same object.
    ASSERT_NE(MenuUI::Instance(), nullptr);
    EXPECT_TRUE(MenuUI::Instance()->gameObject()->activeSelf()) << "the menu is back";

    Game::Tap(MenuUI::Instance()->SettingButton.Get());
    EXPECT_TRUE(
        g.h.StepUntil([] { return engine::SceneManager::GetSceneByName("Setting").isLoaded(); }, 120));
}
