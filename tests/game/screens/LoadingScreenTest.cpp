// The loading screen as a player meets it, over the menu of a booted root, with the real scene and
// the real content server on 127.0.0.1: percentages, the cached song, the error and the way back,
// damaged cached audio fetched again, the bounded reload, the chart error and the song start.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "../analytics/AnalyticsTestSupport.h"
#include "../songs/DownloadTestSupport.h"
#include "ContentServer.h"
#include "core/GameContext.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "meta/components/ProfileComponent.h"
#include "meta/profile/Profile.h"
#include "root/GameManager.h"
#include "screens/SongLauncher.h"
#include "screens/loading/LoadingUI.h"
#include "songs/AudioManager.h"
#include "songs/download/ContentSettings.h"

using namespace download_test;
using contentserver::Fault;
using contentserver::FaultKind;
using Json = nlohmann::json;

namespace {

// SetUp() makes this the current song and the menu music, so it is what a failed launch must
// return to.
constexpr const char* kPrevious = "sg01-firstlight";  // a song of the resources
// The profile uses the full id, while the files on the server, the cached files and the song_id of
// the event all use the short name "bravo".
constexpr const char* kNew = "sg04-bravo";            // downloadable as "bravo"

// The song fixtures' resources with a root that has the level loader and the downloader, the
// game's own loading scene, and a results scene to open it over.
class Resources {
public:
    // Works on a copy, because the constructor rewrites scenes and appends to the song database,
    // and the fixtures have to stay as they are for other tests.
    Resources() : dir_(engine::testkit::MakeTempDir("ravlune-loading-res")) {
        fs::copy(RAVLUNE_SONGS_FIXTURES "/resources", dir_, fs::copy_options::recursive);
        const fs::path scenes = dir_ / "scenes";
        // Root.json is extended instead of replaced: the two objects join the children of its
        // first object, and the rest of the root boots as before.
        Json root = Json::parse(ReadAll(scenes / "Root.json"));
        auto& children = root["objects"][0]["children"];
        children.push_back({{"name", "ContentReader"}, {"components", {{{"type", "ContentReader"}}}}});
        children.push_back(
            {{"name", "DownloadDataHelper"}, {"components", {{{"type", "DownloadDataHelper"}}}}});
        WriteAll(scenes / "Root.json", root.dump());
        fs::copy_file(RAVLUNE_RESOURCE_DIR "/scenes/Loading.json", scenes / "Loading.json");
        // A bare object is enough, since the test that uses it only needs a scene of this name to
        // be open.
        WriteAll(scenes / "GameOver.json", R"({"objects": [{"name": "GameOver Screen"}]})");
        // A downloadable song whose audio ships with the game (and whose chart then never arrives).
        std::ofstream(dir_ / "GameDatabase/SongCSVDatabase.csv", std::ios::app)
            << "sg05-charlie,Charlie Tone,Fixture Band,alpha,.mp3,Song05,charlie,0,2,4,0,0\n";
        // The scene list has to name Loading and GameOver, which were put in place above.
        WriteAll(scenes / "build.json",
                 R"(["Root", "Menu", "Menu IPad", "Loading", "InGame", "GameOver", "OkMessage"])");
    }
    ~Resources() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Dir() const { return dir_.string(); }

private:
    fs::path dir_;
};

std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name(); }
bool LoadingOpen() { return engine::SceneManager::GetSceneByName("Loading").isLoaded(); }
LoadingUI* Screen() { return engine::World::FindObjectOfType<LoadingUI>(); }
AudioManager* Catalogue() { return GameContext::Get<AudioManager>(); }

// Boots a root up to the menu for each test, beside a local content server. Launch() starts a song
// and collects reported errors in errors_; RunScreen() then steps until the screen is gone and
// fills shown_ and titles_, which the tests read afterwards.
class LoadingScreen : public ::testing::Test {
protected:
    // The saved profile, the served files and the server address are all prepared before Root is
    // loaded, so that the boot already finds them.
    void SetUp() override {
        engine::testkit::HarnessOptions o;
        o.resourceDir = resources_.Dir();
        harness_ = std::make_unique<engine::testkit::Harness>(o);
        ProfileContext context;
        context.dataFolder = harness_->DataDir();
        ::Profile profile(context);
        profile.SetDefault();
        profile.DefaultShopStorage();
        // A first start would go into the tutorial, and the wait for the menu below would fail.
        profile.IsFirstTime = false;
        profile.CurrentBGM = kPrevious;
        profile.Save();
        audio_ = SongAudio();
        content_.Put("bravo.mp3", audio_);
        // The chart ends at 2.5 s, inside the 3 s of audio, so this pair gives the screen no
        // reason to reload.
        content_.Put("bravo.bin", ChartUpTo(2.5));
        server_ = std::make_unique<contentserver::ContentServer>(content_.Root());
        std::string error;
        // Port 0 lets the system choose a free port, so the address is known only once the server
        // runs and is taken from BaseUrl() afterwards.
        ASSERT_TRUE(server_->Start(0, error)) << error;
        download::SetContentBaseUrlForThisRun(server_->BaseUrl());
        analytics_test::EnabledAnalytics(*harness_);
        ASSERT_EQ(engine::SceneManager::LoadSceneNow("Root"), "");
        ASSERT_TRUE(StepUntil(*harness_, [] { return ActiveScene() == "Menu"; }));
        // The song played last, as the menu has it.
        Catalogue()->CurrentSong = Catalogue()->GetIndexOf(kPrevious);
        Catalogue()->CurrentSongNameOnCloud = SongData::kLocal;
        GameContext::State()->TargetSceneName = "Song01";
    }
    void TearDown() override {
        // The address is not held by the fixture, so without this reset it would go on pointing at
        // a stopped server.
        download::SetContentBaseUrlForThisRun("");
        server_->Stop();
        harness_.reset();
    }

    void Launch(const std::string& song = kNew) {
        // Errors are collected and not asserted here, because some tests expect one.
        SongLauncher::Start(song, [this](std::string m) { errors_.push_back(std::move(m)); });
    }
    // Steps until the screen has gone (the song opened, or the screen closed after an error),
    // noting every status line it showed.
    bool RunScreen() {
        // The screen may not be open yet on the first check, and its absence would then end the
        // wait at once. This flag makes sure that it has been seen.
        bool opened = false;
        return StepUntil(*harness_, [&] {
            if (LoadingUI* s = Screen()) {
                opened = true;
                // A line is noted only when it differs from the last one, so shown_ holds the
                // order of the changes and not one entry per step.
                if (s->Progress && (shown_.empty() || shown_.back() != s->Progress->text))
                    shown_.push_back(s->Progress->text);
                if (s->Title && (titles_.empty() || titles_.back() != s->Title->text))
                    titles_.push_back(s->Title->text);
            }
            // An error alone does not end the wait: the screen must have closed as well, so that
            // the tests see the state after the way back.
            return opened && !LoadingOpen() && (ActiveScene() == "InGame" || !errors_.empty());
        });
    }
    std::vector<int> Percentages() const {
        std::vector<int> out;
        // Only a whole line of digits and a percent sign matches, which leaves out the waiting and
        // importing texts. The pattern would accept 999%, so the limit of 100 is checked by the
        // test.
        static const std::regex percent(R"(^(\d{1,3})%$)");
        std::smatch m;
        for (const auto& s : shown_)
            if (std::regex_match(s, m, percent)) out.push_back(std::stoi(m[1]));
        return out;
    }
    bool Shown(const std::string& text) const {
        return std::find(shown_.begin(), shown_.end(), text) != shown_.end();
    }
    bool Titled(const std::string& text) const {
        return std::find(titles_.begin(), titles_.end(), text) != titles_.end();
    }
    void Cache(const std::string& audio, const std::string& chart) const {
        WriteAll(fs::path(harness_->DataDir()) / "bravo.mp3", audio);
        WriteAll(fs::path(harness_->DataDir()) / "bravo.bin", chart);
    }
    std::vector<analytics_test::Json> SongStarts() const {
        std::vector<analytics_test::Json> out;
        for (auto& e : analytics_test::Events(harness_->DataDir()))
            if (e["event"] == "song_start") out.push_back(e);
        return out;
    }
    // Compares everything SetUp() stored about the song played last. Index, cloud name and target
    // scene have to return together, or the menu would describe two different songs.
    void ExpectBackOnThePreviousSong() const {
        EXPECT_EQ(Catalogue()->CurrentSong, Catalogue()->GetIndexOf(kPrevious));
        EXPECT_EQ(Catalogue()->CurrentSongNameOnCloud, SongData::kLocal);
        EXPECT_EQ(GameContext::State()->TargetSceneName, "Song01");
        EXPECT_EQ(ActiveScene(), "Menu") << "the menu below is visible again";
    }

    // Declared first and so destroyed last: the folder has to outlast the harness that reads its
    // resources from it.
    Resources resources_;
    analytics_test::ContainerReset containerReset_;
    std::unique_ptr<engine::testkit::Harness> harness_;
    ContentFolder content_;
    std::unique_ptr<contentserver::ContentServer> server_;
    std::string audio_;
    std::vector<std::string> errors_, shown_, titles_;
};

TEST_F(LoadingScreen, ADownloadShowsItsPercentagesThenOpensTheSong) {
    // The slow transfer stretches the download over many steps; a quick answer could jump past the
    // percentages the test wants to see.
    server_->SetFault("*", {FaultKind::Drip, 0, 40000});
    // Taken before the launch, so that a loading time left from something earlier would be
    // recognised as too old.
    const auto before = std::chrono::system_clock::now();
    Launch();
    ASSERT_TRUE(RunScreen());
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_EQ(ActiveScene(), "InGame");
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_.front(), LoadingUI::kWaiting);
    const std::vector<int> percents = Percentages();
    EXPECT_GE(percents.size(), 3u) << "the percentage is shown as it grows";
    for (int p : percents) EXPECT_LE(p, 100);
    // "Done" is drawn for the one frame before the switch, which a step does not stop inside.
    EXPECT_EQ(shown_.back(), LoadingUI::kImporting);
    ASSERT_NE(Catalogue()->Song, nullptr);
    EXPECT_EQ(Catalogue()->Song->name, "song.mp3");
    EXPECT_NEAR(Catalogue()->Song->Length(), 3.0, 0.05);
    EXPECT_EQ(Ravlune::Components::Profile::Current()->CurrentBGM, kNew);
    EXPECT_GE(GameContext::Run().LoadingBeginTime, before);
    const auto starts = SongStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["params"]["song_id"], "bravo");
    EXPECT_EQ(starts[0]["params"]["item_source"], "Songlist");
    EXPECT_EQ(starts[0]["params"]["unlock"], "Currency - Soft") << "the song is sold for gems";
}

TEST_F(LoadingScreen, ACachedSongOpensWithoutAPercentage) {
    // With audio and chart both in the data folder there is nothing to fetch, so the server must
    // not even be asked for the audio.
    Cache(audio_, ChartUpTo(2.5));
    Launch();
    ASSERT_TRUE(RunScreen());
    EXPECT_EQ(ActiveScene(), "InGame");
    EXPECT_TRUE(Percentages().empty());
    EXPECT_EQ(server_->RequestCount("/Quenby/bravo.mp3"), 0);
}

TEST_F(LoadingScreen, AFailedDownloadShowsTheErrorForASecondAndGoesBackToThePreviousSong) {
    server_->SetFault("*", {FaultKind::ServerError});
    Launch();
    // Steps by itself instead of using RunScreen(), which returns only after the screen has
    // closed, when the error text can no longer be read.
    ASSERT_TRUE(StepUntil(*harness_, [this] { return !errors_.empty(); }));
    LoadingUI* screen = Screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Title->text, "Error");
    EXPECT_EQ(screen->Progress->text, "An error occurred while downloading song data");
    EXPECT_EQ(screen->Progress->fontSize, 24);
    EXPECT_NE(errors_.front().find("An error occurred while downloading song data"), std::string::npos);
    // At 60 steps a second 54 steps are 0.9 s, just short of the second. The 48 below bring the
    // total to 102 steps or 1.7 s, past the 1.5 s for the error and the closing.
    harness_->Step(54);  // 0.9 s of game time
    EXPECT_TRUE(LoadingOpen()) << "the error stays up for a second";
    harness_->Step(48);  // past the second and the 0.5 s close
    EXPECT_FALSE(LoadingOpen());
    ExpectBackOnThePreviousSong();
    // A launch that ended in an error must not be reported as a started song.
    EXPECT_TRUE(SongStarts().empty());
}

// Covers two kinds of damage: bytes that cannot be decoded, and audio that decodes but ends before
// its chart does. Both have to lead to a reload without an error reaching the player.
TEST_F(LoadingScreen, DamagedCachedAudioIsDeletedAndFetchedAgain) {
    struct Case {
        const char* what;
        std::string cachedAudio;
        // Serving the same chart that is cached leaves the audio as the only difference between
        // the cache and the server.
        std::string chart;  // served and cached
    };
    const Case cases[] = {
        {"audio that does not decode", std::string(20000, 'x'), ChartUpTo(2.5)},
        {"audio cut short of its chart", ReadAll(RAVLUNE_SONGS_FIXTURES "/resources/Audio/Songs/alpha.mp3"),
         ChartUpTo(4.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content_.Put("bravo.bin", c.chart);
        Cache(c.cachedAudio, c.chart);
        // The server keeps counting across the cases, so each one compares with its own starting
        // value.
        const int before = server_->RequestCount("/Quenby/bravo.mp3");
        shown_.clear();
        // Without this the second case would find the "Reloading ..." title of the first and pass
        // without a reload of its own.
        titles_.clear();
        Launch();
        ASSERT_TRUE(RunScreen());
        EXPECT_TRUE(errors_.empty());
        EXPECT_EQ(ActiveScene(), "InGame");
        EXPECT_TRUE(Titled("Reloading ..."));
        EXPECT_EQ(server_->RequestCount("/Quenby/bravo.mp3"), before + 2) << "probed and fetched once";
        // The cached file must equal the served one byte for byte, which shows that the damaged
        // copy was replaced and not continued.
        EXPECT_EQ(ReadAll(fs::path(harness_->DataDir()) / "bravo.mp3"), audio_);
        EXPECT_NEAR(Catalogue()->Song->Length(), 3.0, 0.05);
        // Back to the menu for the next case.
        engine::SceneManager::LoadSceneAsync("Menu");
        ASSERT_TRUE(StepUntil(*harness_, [] { return ActiveScene() == "Menu"; }));
    }
}

TEST_F(LoadingScreen, ReloadingAnAudioThatNeverDecodesStopsAndGoesBack) {
    // Here the served file is the damaged one, so every reload brings the same bytes and only the
    // limit on reloads ends the loop.
    content_.Put("bravo.mp3", std::string(20000, 'x'));
    Launch();
    ASSERT_TRUE(RunScreen());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find(LoadingUI::kAudioUnreadable), std::string::npos);
    // Each fetch takes two requests, a probe and the download, added up over both addresses. With
    // a limit of 2, for example, the first fetch and two reloads would make 2 x 3 = 6.
    EXPECT_EQ(server_->RequestCount("/Ravlune/bravo.mp3") + server_->RequestCount("/Quenby/bravo.mp3"),
              2 * (LoadingUI::kMaxReloads + 1))
        << "the first fetch and each bounded reload";
    ExpectBackOnThePreviousSong();
}

TEST_F(LoadingScreen, AChartErrorAfterTheAudioKeepsTheNewMenuSongButGoesBackToThePreviousSong) {
    // The audio is good, so the screen gets as far as saving the new menu music before the chart
    // fails. The current song is then reset, but the saved music is not.
    content_.Put("bravo.bin", "this is not a chart");
    Launch();
    ASSERT_TRUE(RunScreen());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(Titled("Error"));
    EXPECT_EQ(Ravlune::Components::Profile::Current()->CurrentBGM, kNew) << "saved before the chart was read";
    ExpectBackOnThePreviousSong();
}

// Both songs have their audio in the resources. The first plays without a chart; the second is the
// database row added by Resources, whose chart never arrives, and so ends in an error.
TEST_F(LoadingScreen, ASongWhoseAudioShipsWithTheGameNeedsItsChartOnlyWhenItIsDownloadable) {
    struct Case {
        const char* song;
        bool opens;
    };
    for (const Case& c : {Case{kPrevious, true}, Case{"sg05-charlie", false}}) {
        SCOPED_TRACE(c.song);
        // An entry left over from an earlier case would let RunScreen() finish without the song
        // being open.
        errors_.clear();
        Launch(c.song);
        ASSERT_TRUE(RunScreen());
        if (c.opens) {
            EXPECT_TRUE(errors_.empty()) << "a local song without a chart plays";
            EXPECT_EQ(ActiveScene(), "InGame");
            // Otherwise InGame would still be active at the next launch, and RunScreen() could
            // take it for the new song.
            engine::SceneManager::LoadSceneAsync("Menu");
            ASSERT_TRUE(StepUntil(*harness_, [] { return ActiveScene() == "Menu"; }));
        } else {
            ASSERT_EQ(errors_.size(), 1u);
            EXPECT_NE(errors_[0].find("Data does not exist"), std::string::npos) << errors_[0];
        }
    }
    EXPECT_EQ(server_->RequestCount("/Quenby/charlie.mp3") + server_->RequestCount("/Quenby/charlie.bin"), 0);
}

TEST_F(LoadingScreen, StartingFromTheResultsReportsASuggestion) {
    // Additive loading opens the results over the menu without closing it, and the two steps let
    // the load finish. The same launch from the menu alone reports "Songlist".
    engine::SceneManager::LoadSceneAsync("GameOver", engine::LoadSceneMode::Additive);
    harness_->Step(2);
    Cache(audio_, ChartUpTo(2.5));
    Launch();
    ASSERT_TRUE(RunScreen());
    const auto starts = SongStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["params"]["item_source"], "Suggestion");
}

}  // namespace
