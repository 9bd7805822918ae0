// The music browser over the shipped menu: the folder view from the storage root (no way above
// it), going down and back up, the whole-storage search behind the "Scanning..." box, the free
// first import and the ad for every later one, a file that vanished before the tap, the back key,
// and the storage permission. The save file on disk is what each test checks in the end.
#include "OwnSongWorld.h"
#include "ads/Mediation.h"
#include "permissions/Permissions.h"
#include "screens/menu/MenuUI.h"

using namespace own_song_test;
using ItemType = BrowserItemLinker::ItemType;
using sdk::ads::Mediation;
using sdk::ads::ShowingKind;

namespace {
// False when there is no menu object as well as when it exists but is switched off, so a menu that
// is only hidden behind the browser counts as not shown.
bool MenuShown() { return MenuUI::Instance() && MenuUI::Instance()->gameObject()->activeSelf(); }
}  // namespace

// Walks one branch two levels down and back, comparing the whole list at each stop. Shown() keeps
// the browser's order, so the folder standing before the file at the root is part of what is
// checked.
TEST(MusicBrowser, ShowsTheRootWithoutAWayUpThenGoesDownAndBackUp) {
    MusicFolder music;
    music.Add("Albums/Night Drive/drive.mp3");
    music.Add("song.mp3");
    music.Add("LOUD.MP3");
    music.Folder("Trash/files");
    music.Add("Android/media/ring.mp3");
    Game g;
    OpenBrowser(g, music);
    EXPECT_FALSE(MenuShown()) << "the browser hides the menu";

    // The snapshot does double duty: it is checked here against the files made above, and the list
    // must equal it again after the way back up.
    auto root = Shown();
    EXPECT_EQ(root, (decltype(root){{ItemType::Directory, "Albums"}, {ItemType::File, "song.mp3"}}))
        << "no up entry at the root, no Trash or Android, no upper-case .MP3";
    TapEntry(g, "Albums");
    EXPECT_EQ(Shown(), (decltype(root){{ItemType::GoUp, "..."}, {ItemType::Directory, "Night Drive"}}));
    TapEntry(g, "Night Drive");
    EXPECT_EQ(Shown(), (decltype(root){{ItemType::GoUp, "..."}, {ItemType::File, "drive.mp3"}}));
    EXPECT_EQ(Browser()->FolderLabel->text, "Music/Albums/Night Drive");
    // The up entry is found by its name "..." like any other entry. The first tap leads from Night
    // Drive to Albums, the second from Albums to the root.
    TapEntry(g, "...");
    TapEntry(g, "...");
    EXPECT_EQ(Shown(), root) << "back at the root";

    Game::Tap(Browser()->CloseButton->gameObject());
    ASSERT_TRUE(g.h.StepUntil([] { return !Loaded(BrowserUI::kSceneName); }, 120));
    EXPECT_TRUE(MenuShown()) << "closing shows the menu again";
}

// Each row starts a new game with its own list of own songs. An empty list makes the import free;
// otherwise the question box decides, and after a yes it depends on whether the ad network has a
// video to show.
TEST(MusicBrowser, TheFirstOwnSongIsFreeAndEveryFurtherImportAsksForAnAd) {
    MusicFolder music;
    const std::string song = music.Add("song.mp3");
    const std::string earlier = music.Add("earlier.mp3");
    struct Case {
        const char* name;
        std::vector<std::string> before;  // own songs already in the profile
        // At 0 no video can be loaded, so even a yes ends in the error box.
        float fillRate;
        bool answerYes;
        bool imported;
        const char* errorBox;  // "" when none
    } cases[] = {
        {"first song, free", {}, 1, true, true, ""},
        {"second song, ad watched", {earlier}, 1, true, true, ""},
        {"second song, ad declined", {earlier}, 1, false, false, ""},
        {"second song, no ad to be had",
         {earlier},
         0,
         true,
         false,
         "No Ads available. Please check your internet connection or try again later."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu_test::Ads ads;
        ads.fillRate = c.fillRate;
        Game g([&](::Profile& p) { p.LocalSongPaths = c.before; }, ads);
        g.h.Step(30);  // the ad stand-in loads its video
        OpenBrowser(g, music);
        // The entry is looked up before the tap because it also carries the ad badge, which must
        // show exactly when the profile already holds an own song: hidden in the first row,
        // visible in the other three.
        BrowserItemLinker* entry = Entry("song.mp3");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->WatchVideoText->activeSelf(), !c.before.empty()) << "the ad badge";
        Game::Tap(entry->gameObject());
        // With no earlier own song the tap leads straight to the import, so there is no question
        // to answer.
        if (!c.before.empty()) {
            MessageBoxUI* ask = g.Box();
            ASSERT_NE(ask, nullptr);
            EXPECT_EQ(ask->Title->text, "Play your song");
            EXPECT_EQ(ask->Content->text, "Watch an ad to play your song");
            Game::Tap(c.answerYes ? ask->OkButton.Get() : ask->NoButton.Get());
            // Only the "ad watched" row gets here. Waiting for a video after a refusal, or with a
            // fill rate of 0, would use up all 120 steps and fail.
            if (c.answerYes && c.fillRate > 0) {
                ASSERT_TRUE(
                    g.h.StepUntil([] { return Mediation::Showing() == ShowingKind::RewardedVideo; }, 120));
            }
        }
        // The result is dropped on purpose: in rows without an import the analysis screen must
        // stay away for all 480 steps, and the next line judges both outcomes.
        g.h.StepUntil([] { return Loaded(AnalyzeUI::kSceneName); }, 60 * 8);
        EXPECT_EQ(Loaded(AnalyzeUI::kSceneName), c.imported);
        // An import appends the new path and keeps the old ones in place, so the watched-ad row
        // ends as {earlier, song}; a refused or failed one leaves the list as it was.
        std::vector<std::string> expected = c.before;
        if (c.imported) expected.push_back(song);
        EXPECT_EQ(menu_test::SavedProfile(g.h.DataDir()).LocalSongPaths, expected);
        if (c.imported) {
            EXPECT_EQ(AnalyzeUI::DataPath(), song);
        }
        // An empty string's first character is the terminating zero, so rows with "" skip this
        // block.
        if (*c.errorBox) {
            MessageBoxUI* box = g.Box();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->Title->text, "Error");
            EXPECT_EQ(box->Content->text, c.errorBox);
        }
    }
}

// The profile already holds this very path, so the import goes through the ad question, and the
// saved list keeps both copies instead of merging them.
TEST(MusicBrowser, ImportingTheSameFileTwiceListsItTwice) {
    MusicFolder music;
    const std::string song = music.Add("song.mp3");
    Game g([&](::Profile& p) { p.LocalSongPaths = {song}; });
    g.h.Step(30);
    OpenBrowser(g, music);
    Game::Tap(Entry("song.mp3")->gameObject());
    Game::Tap(g.Box()->OkButton.Get());
    // This one wait covers both the ad and the opening of the analysis screen.
    ASSERT_TRUE(g.h.StepUntil([] { return Loaded(AnalyzeUI::kSceneName); }, 60 * 8));
    EXPECT_EQ(menu_test::SavedProfile(g.h.DataDir()).LocalSongPaths, (std::vector<std::string>{song, song}));
}

// Runs once with no own songs, where the import would be free, and once with one, where an ad
// would be asked for. Both must end in the same error box, with the saved list unchanged.
TEST(MusicBrowser, AFileRemovedAfterListingIsNeitherImportedNorPaidForWithAnAd) {
    MusicFolder music;
    const std::string song = music.Add("song.mp3");
    for (bool hadOwnSongs : {false, true}) {
        SCOPED_TRACE(hadOwnSongs);
        // The pass before deleted this file, so it is made again under the same path, which keeps
        // `song` valid. Add overwrites, so repeating it for a file that still exists does no harm.
        music.Add("song.mp3");
        const std::string other = music.Add("other.mp3");
        Game g([&](::Profile& p) {
            if (hadOwnSongs) p.LocalSongPaths = {other};
        });
        OpenBrowser(g, music);
        ASSERT_NE(Entry("song.mp3"), nullptr);
        // The deletion has to come after the list is built and before the tap: the entry still
        // stands for a file that is no longer there.
        fs::remove(song);
        Game::Tap(Entry("song.mp3")->gameObject());
        // The ad question would come up through the same g.Box(), so the title is what tells the
        // two apart.
        MessageBoxUI* box = g.Box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Title->text, "Error") << "no ad is offered for a file that is gone";
        EXPECT_EQ(box->Content->text, "This song is no longer on the device:\nsong.mp3");
        g.h.Step(3);
        EXPECT_EQ(Entry("song.mp3"), nullptr) << "its entry goes";
        EXPECT_FALSE(Loaded(AnalyzeUI::kSceneName));
        EXPECT_EQ(menu_test::SavedProfile(g.h.DataDir()).LocalSongPaths,
                  hadOwnSongs ? std::vector<std::string>{other} : std::vector<std::string>{});

        // Gone before the list was shown: not listed at all.
        Browser()->UpdateExplorer();
        // The rebuilt entries need a few steps to start before the list is looked at.
        g.h.Step(3);
        EXPECT_EQ(Entry("song.mp3"), nullptr);
    }
}

// Places files at several depths, some under hidden folders, and adds a link back to the root. The
// search must return 42 names: deep.mp3, top.mp3 and the forty numbered ones.
TEST(MusicBrowser, TheSearchListsEveryMp3BelowTheRootBehindTheScanningBox) {
    MusicFolder music;
    music.Add("a/b/c/deep.mp3");
    music.Add("top.mp3");
    music.Add("Trash/old.mp3");
    music.Add("x/Android/ring.mp3");
    music.Add("x/UPPER.MP3");
    // The link leads from a/b back to the root, so a search that followed it blindly would meet
    // a/b/loop/a/b/loop and so on without end.
    fs::create_directory_symlink(music.root, music.root + "a/b/loop");
    for (int i = 0; i < 40; ++i) music.Add("many/" + std::to_string(i) + ".mp3");
    Game g;
    OpenBrowser(g, music);
    Game::Tap(Browser()->ScanButton->gameObject());
    MessageBoxUI* box = g.Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Title->text, "Scanning...");
    EXPECT_EQ(box->Content->text, "System is filtering files \nThis may take a while\n\n. . .");
    EXPECT_FALSE(box->OkButton->activeSelf() || box->NoButton->activeSelf() || box->OkAdButton->activeSelf())
        << "no buttons at all";
    // Read before any further step, while the box is still up.
    EXPECT_TRUE(Shown().empty()) << "the list is cleared while it searches";
    // The search is given the test kit's worker deadline instead of a step count chosen here. A
    // missing browser counts as not finished.
    ASSERT_TRUE(
        g.h.StepUntil([] { return Browser() && !Browser()->Scanning(); }, engine::testkit::kWorkerDeadline));
    g.h.Step(3);
    std::vector<std::string> names;
    // Results are files only: an up entry or a folder among them would fail here.
    for (auto& [kind, text] : Shown()) {
        EXPECT_EQ(kind, ItemType::File);
        names.push_back(text);
    }
    // Both lists are sorted as text, which puts 10.mp3 before 2.mp3, so the expected names must go
    // through the same sort and not stay in counting order.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{"deep.mp3", "top.mp3"};
    for (int i = 0; i < 40; ++i) expected.push_back(std::to_string(i) + ".mp3");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << "each file once, through the link loop; none under Trash or Android";
    EXPECT_TRUE(g.h.StepUntil([&] { return !box || box->IsClosing() || !g.Box(); }, 60)) << "the box closes";
}

// Presses the back key in three situations: with the scanning box up, on the search results, and
// in a plain folder.
TEST(MusicBrowser, TheBackKeyLeavesASearchForTheFolderItStartedInAndThenTheBrowser) {
    MusicFolder music;
    music.Add("Albums/one.mp3");
    music.Add("Albums/Live/two.mp3");
    music.Add("three.mp3");
    Game g;
    OpenBrowser(g, music);
    TapEntry(g, "Albums");
    const auto albums = Shown();
    Game::Tap(Browser()->ScanButton->gameObject());
    g.h.Back();  // the box is up: the search goes on
    g.h.Step();
    ASSERT_TRUE(
        g.h.StepUntil([] { return Browser() && !Browser()->Scanning(); }, engine::testkit::kWorkerDeadline));
    ASSERT_TRUE(g.h.StepUntil([&] { return !g.Box(); }, 120)) << "the box closes";
    // The search covers the whole storage, not just Albums where it was started: one.mp3, two.mp3
    // and three.mp3, the last lying outside Albums.
    ASSERT_EQ(Shown().size(), 3u) << "the search's results";

    g.h.Back();
    g.h.Step(3);  // the entries name themselves when they start
    EXPECT_EQ(Shown(), albums) << "back in the folder the search started in";
    EXPECT_EQ(Browser()->FolderLabel->text, "Music/Albums");
    // The browser stands in Albums, below the root, yet this press closes it: in a folder the back
    // key leaves the browser and does not go up a level.
    g.h.Back();
    ASSERT_TRUE(g.h.StepUntil([] { return !Loaded(BrowserUI::kSceneName); }, 120)) << "the browser closes";
    EXPECT_TRUE(MenuShown());
}

TEST(MusicBrowser, TheStoragePermissionIsAskedForAndARefusalClosesTheBrowser) {
    const std::string permission = sdk::permissions::kReadExternalStorage;
    struct Case {
        const char* state;
        const char* answer;
        bool asks;
        bool opens;
    } cases[] = {
        {"granted", "deny", false, true},
        {"ask", "grant", true, true},
        {"ask", "deny", true, false},
        {"denied", "grant", true, false},
    };
    MusicFolder music;
    music.Add("song.mp3");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + "/" + c.answer);
        Game g;
        // Both settings must be in place before OpenBrowser, because opening the browser is what
        // looks at the permission.
        engine::Settings::SetString(sdk::permissions::StateKey(permission), c.state);
        engine::Settings::SetString(sdk::permissions::AnswerKey(permission), c.answer);
        OpenBrowser(g, music);
        if (c.asks) {
            MessageBoxUI* box = g.Box();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->Title->text, "Permission Needed");
            EXPECT_EQ(box->Content->text,
                      "Ravlune needs to access to device's storage in order to load local songs.\n"
                      "Please grant permission to -storage");
            EXPECT_TRUE(Shown().empty()) << "nothing is listed before the answer";
            Game::Tap(box->OkButton.Get());
            // Either outcome ends the wait: entries appear after a grant, or the scene unloads
            // after a refusal. The checks below decide which one was right.
            g.h.StepUntil([&] { return !Shown().empty() || !Loaded(BrowserUI::kSceneName); }, 120);
            g.h.Step(3);
        }
        if (c.opens) {
            // The single entry is song.mp3, as the root has no up entry.
            EXPECT_EQ(Shown().size(), 1u);
            EXPECT_EQ(sdk::permissions::State(permission), sdk::permissions::PermissionState::Granted)
                << "the answer is remembered";
        } else {
            EXPECT_TRUE(g.h.StepUntil([] { return !Loaded(BrowserUI::kSceneName); }, 120))
                << "the browser closes";
            EXPECT_TRUE(MenuShown());
            EXPECT_FALSE(sdk::permissions::HasPermission(permission));
        }
    }
}
