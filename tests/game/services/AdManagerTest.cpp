// The ad front: the rewarded sequence (the waiting notice, the wait of at most 5 s of game time,
// the single callback slots), the interstitial, and the context written for the ad events.
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/UI.h"

using namespace ads_test;
using sdk::ads::Mediation;
using sdk::ads::ShowingKind;
using Talmer::Services::AdManager;
using Screen = Talmer::Services::FirebaseManager::AdContext_Screen;
using Type = Talmer::Services::FirebaseManager::AdContext_Type;

namespace {

// The tag is put in front of each recorded name, so two requests can share one Calls and still be
// told apart: tag "1." records "1.popup" and "1.close". The callbacks keep a pointer to c, so it
// must outlive the request.
void RequestRewarded(Calls& c, const std::string& tag = "") {
    AdManager::ShowRewardedAd(false, "sg01", "First Light", Screen::continue_game, 1, Type::Continue,
                              c.Mark(tag + "succeeded"), c.Mark(tag + "failed"), c.Mark(tag + "popup"),
                              c.Mark(tag + "close"));
}

// Waits for the rewarded unit to hear that a video is loaded.
void UntilAvailable(AdsFixture& f) {
    auto* unit = Bootstrap::GetService<IVideoAds>();
    // A fatal failure here leaves only this helper, and the calling test goes on. Five seconds is
    // 300 frames, well over the default load delay of one second.
    ASSERT_TRUE(f.StepFor(5, [&] { return unit->RewardedVideoAvailability(); }));
}

}  // namespace

TEST(AdManager, AReadyVideoIsShownAtOnceAndItsRewardReachesTheCaller) {
    AdsFixture f;
    // Loading first puts the request on the path without a wait. Otherwise "close" would be
    // recorded only some frames after the call.
    UntilAvailable(f);
    Calls calls;
    RequestRewarded(calls);
    EXPECT_EQ(calls.order, (std::vector<std::string>{"popup", "close"}))
        << "the waiting notice opens and closes within the call";
    EXPECT_EQ(Mediation::Showing(), ShowingKind::RewardedVideo);
    // The limit of 6 s leaves a margin over the default ad length of 5 s.
    ASSERT_TRUE(f.StepFor(6, [&] { return Mediation::Showing() == ShowingKind::None; }))
        << "the countdown ends";
    f.Step(2);  // the package's events reach the main thread through its queue
    EXPECT_EQ(calls.order, (std::vector<std::string>{"popup", "close", "succeeded"}));
    EXPECT_EQ(f.AdEventNames(),
              (std::vector<std::string>{"videoads_show_ready", "videoads_show", "videoads_finish"}));
}

TEST(AdManager, ClosingTheVideoEarlyRunsNeitherCallback) {
    AdsFixture f;
    engine::GraphicsSystem::Install();
    UntilAvailable(f);
    Calls calls;
    RequestRewarded(calls);
    // Sixty frames is one second of a five-second ad, so the video is still running when the
    // button is tapped.
    f.Step(60);
    engine::GameObject* close = engine::World::Find("Close");
    ASSERT_NE(close, nullptr);
    engine::Vec2 p = close->GetComponent<engine::UIRect>()->PixelRect().Center();
    // A tap is a press and a release at the same point, with a frame stepped between them so that
    // the two arrive in different frames.
    f.h().PointerDown(p);
    f.Step();
    f.h().PointerUp(p);
    f.Step(3);
    EXPECT_EQ(Mediation::Showing(), ShowingKind::None);
    // 400 frames is more than six seconds, longer than the whole ad, so a late reward or failure
    // would have time to show up in the record.
    f.Step(400);
    EXPECT_EQ(calls.order, (std::vector<std::string>{"popup", "close"}));
    // The manager must drop its own showing flag as well, although neither outcome callback ran to
    // mark the end.
    EXPECT_FALSE(AdManager::instance->RewardedVideoShowing());
}

TEST(AdManager, AVideoThatNeverBecomesReadyFailsAfterALittleMoreThanFiveSecondsOfGameTime) {
    // Two requests waiting together must each wait the full time.
    for (int requests : {1, 2}) {
        SCOPED_TRACE(requests);
        // With a fill rate of 0 no video ever loads, so the wait can end only by its timeout.
        AdsFixture f(Network{.fillRate = 0});
        // The vector gets its full size before the first request because Mark keeps the address of
        // its Calls. Growing it later could move the elements and leave the callbacks pointing at
        // freed memory.
        std::vector<Calls> calls(requests);
        double start = engine::Time::TimeSinceStart();
        for (auto& c : calls) RequestRewarded(c);
        EXPECT_EQ(calls[0].order, std::vector<std::string>{"popup"});
        ASSERT_TRUE(f.StepFor(5.5, [&] { return calls[0].Count("failed") > 0; }));
        double waited = engine::Time::TimeSinceStart() - start;
        // currentTime belongs to the class, so waiting requests share it. If each of two requests
        // added the frame time to it, they would reach 5 s after about 2.5 s, and this lower bound
        // would fail.
        EXPECT_GT(waited, AdManager::WAIT_FOR_AD_READY_TIMEOUT);
        // A tenth of a second is six frames, which is all the lateness the timeout may have.
        EXPECT_LT(waited, AdManager::WAIT_FOR_AD_READY_TIMEOUT + 0.1);
        EXPECT_GT(AdManager::currentTime, 5.0f);
        // Ten more seconds give the second request time to end and would expose a callback that
        // runs twice.
        f.Step(600);
        for (auto& c : calls) {
            // On a timeout "failed" comes before "close", the reverse of a video that is shown,
            // where the notice closes before the outcome. Here each request gets its own failure.
            EXPECT_EQ(c.order, (std::vector<std::string>{"popup", "failed", "close"}));
        }
        EXPECT_EQ(Mediation::Showing(), ShowingKind::None);
    }
}

TEST(AdManager, TheWaitStandsStillWhileGameTimeIsStopped) {
    AdsFixture f(Network{.fillRate = 0});
    Calls calls;
    RequestRewarded(calls);
    // This uses up one second of the wait before the clock is stopped.
    f.Step(60);
    engine::Time::SetTimeScale(0);
    f.Step(600);
    EXPECT_EQ(calls.Count("failed"), 0) << "ten seconds of real time, one of game time";
    engine::Time::SetTimeScale(1);
    // About four seconds of the wait are left, so 4.5 s is enough only if the first second still
    // counts. A wait that started again from zero would need more than five and miss the limit.
    EXPECT_TRUE(f.StepFor(4.5, [&] { return calls.Count("failed") == 1; }));
}

TEST(AdManager, AVideoThatBecomesReadyDuringTheWaitIsShown) {
    // Two seconds is longer than the call itself but well inside the five-second wait, so the
    // request has to notice the video while it is waiting.
    AdsFixture f(Network{.loadDelay = 2});
    Calls calls;
    RequestRewarded(calls);
    EXPECT_EQ(calls.order, std::vector<std::string>{"popup"});
    ASSERT_TRUE(f.StepFor(3, [&] { return calls.Count("close") == 1; }));
    // By the time the notice has closed the video is already up, so the player is not left between
    // the two.
    EXPECT_EQ(Mediation::Showing(), ShowingKind::RewardedVideo);
    EXPECT_TRUE(f.StepFor(6, [&] { return calls.Count("succeeded") == 1; }));
    EXPECT_EQ(calls.Count("failed"), 0);
}

// The success and failure callbacks have a single slot each, so the second request replaces those
// of the first. The notice callbacks are not shared: each request opens and closes its own.
TEST(AdManager, TwoRequestsInARowTheSecondGetsTheOutcome) {
    struct Case {
        const char* name;
        bool readyFirst;  // the video is loaded before the requests
    };
    for (const Case& c : {Case{"ready at once", true}, Case{"both waiting", false}}) {
        SCOPED_TRACE(c.name);
        // With 0.5 s the helper below sees the video loaded before any request. With 2 s both
        // requests are made first and wait side by side.
        AdsFixture f(Network{.loadDelay = c.readyFirst ? 0.5f : 2.0f});
        if (c.readyFirst) UntilAvailable(f);
        Calls calls;
        RequestRewarded(calls, "1.");
        RequestRewarded(calls, "2.");
        ASSERT_TRUE(f.StepFor(3, [&] { return calls.Count("2.close") == 1; }));
        EXPECT_EQ(calls.Count("1.close"), 1);
        ASSERT_TRUE(f.StepFor(7, [&] { return calls.Count("2.succeeded") == 1; }));
        // Two more seconds would reveal a second outcome or a second video that starts late.
        f.Step(120);
        EXPECT_EQ(calls.Count("1.succeeded"), 0);
        EXPECT_EQ(calls.Count("1.failed"), 0);
        EXPECT_EQ(calls.Count("2.failed"), 0) << "one outcome per request";
        EXPECT_EQ(calls.Count("2.succeeded"), 1);
        auto names = f.AdEventNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "videoads_show"), 1) << "one video on the screen";
        EXPECT_EQ(std::count(names.begin(), names.end(), "videoads_show_failed"), 0);
    }
}

TEST(AdManager, AVideoThatFailsToShowRunsTheFailureCallback) {
    // For a rewarded video both codes end in the same event and the same callback. The
    // interstitial test further down gets a different event for each code.
    for (int code : {509, 520}) {
        SCOPED_TRACE(code);
        AdsFixture f(Network{.showFailureCode = code});
        UntilAvailable(f);
        Calls calls;
        RequestRewarded(calls);
        // The failure comes back through the main thread's queue, so it is recorded only after
        // some frames, behind "close".
        f.Step(3);
        EXPECT_EQ(calls.order, (std::vector<std::string>{"popup", "close", "failed"}));
        EXPECT_EQ(f.AdEventNames(),
                  (std::vector<std::string>{"videoads_show_ready", "videoads_show_failed"}));
        EXPECT_FALSE(AdManager::instance->RewardedVideoShowing());
    }
}

TEST(AdManager, ARequestWritesItsContextForTheAdEvents) {
    struct Case {
        const char* name;
        bool isLocalSong;
        std::string songId, songName;
        Screen screen;
        int level;
        Type type;
        std::string wantId, wantName, wantScreen, wantType;
    };
    // For a local song both the id and the name become "local_song", so "/music/mine.mp3" and
    // "Mine" do not reach the events. The other rows pass through unchanged, and a level of -1 is
    // kept as it is.
    const Case cases[] = {
        {"menu gems", false, "menu", "get 50 gems", Screen::home, -1, Type::Getdiamond, "menu", "get 50 gems",
         "home", "getdiamond"},
        {"own song", true, "/music/mine.mp3", "Mine", Screen::home, 3, Type::Unlocksong, "local_song",
         "local_song", "home", "unlocksong"},
        {"five-fold gems", false, "sg02", "Night Drive", Screen::result_game, 2, Type::X2diamond, "sg02",
         "Night Drive", "result_game", "x2diamond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsFixture f;
        UntilAvailable(f);
        // All four callbacks are empty, which a request must accept; the context is written all
        // the same.
        AdManager::ShowRewardedAd(c.isLocalSong, c.songId, c.songName, c.screen, c.level, c.type, {}, {}, {},
                                  {});
        auto* context = Bootstrap::GetService<AdsContext>();
        EXPECT_EQ(context->SongId, c.wantId);
        EXPECT_EQ(context->SongName, c.wantName);
        EXPECT_EQ(context->Screen, c.wantScreen);
        EXPECT_EQ(context->Level, c.level);
        EXPECT_EQ(context->Type, c.wantType);
        f.Step(2);
        auto events = f.AdEvents();
        // Without this check an empty list would skip the loop below and the case would pass
        // having compared nothing.
        ASSERT_FALSE(events.empty());
        for (auto& e : events) {
            EXPECT_EQ(e["params"]["song_id"], c.wantId);
            EXPECT_EQ(e["params"]["screen"], c.wantScreen);
            // The context holds the level as a number but the event carries it as text, so -1 is
            // expected as "-1".
            EXPECT_EQ(e["params"]["level"], std::to_string(c.level));
            EXPECT_EQ(e["params"]["type"], c.wantType);
        }
    }
}

TEST(AdManager, AnInterstitialNotLoadedReturnsAtOnceAndStartsALoad) {
    AdsFixture f(Network{.loadDelay = 1});
    int finished = 0;
    // Nothing is loaded yet, so the callback runs inside the call and the caller is not held up by
    // the load this starts.
    AdManager::ShowInterstitialAd(true, "x", "y", Screen::result_game, 4, [&] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Mediation::Showing(), ShowingKind::None);
    EXPECT_EQ(Bootstrap::GetService<AdsContext>()->SongId, "local_song");
    EXPECT_EQ(Bootstrap::GetService<AdsContext>()->Type, "") << "an interstitial leaves the type";
    ASSERT_TRUE(f.StepFor(2, [] { return Mediation::IsInterstitialReady(); }));
    f.Step(2);
    EXPECT_EQ(f.AdEventNames(), (std::vector<std::string>{"fullads_request", "fullads_request_success"}))
        << "one load for the first request";

    // This time the interstitial is loaded, so the callback has to wait until the ad closes.
    AdManager::ShowInterstitialAd(false, "sg03", "Tide", Screen::home, 3, [&] { ++finished; });
    EXPECT_EQ(Mediation::Showing(), ShowingKind::Interstitial);
    EXPECT_EQ(finished, 1) << "not before it closes";
    ASSERT_TRUE(f.StepFor(6, [] { return Mediation::Showing() == ShowingKind::None; }));
    f.Step(2);
    EXPECT_EQ(finished, 2);
    auto events = f.AdEvents();
    std::vector<std::string> names;
    for (auto& e : events) {
        names.push_back(e["event"]);
        EXPECT_FALSE(e["params"].contains("type")) << "interstitial events carry no type";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"fullads_request", "fullads_request_success", "fullads_show",
                                               "fullads_finish"}));
    // The last event carries the song of the second request, not the "local_song" the first one
    // left in the context.
    EXPECT_EQ(events.back()["params"]["song_id"], "sg03");
}

TEST(AdManager, AnInterstitialThatFailsToShowStillFinishes) {
    struct Case {
        int code;
        const char* event;
    };
    for (const Case& c : {Case{509, "fullads_show_notready"}, Case{520, "fullads_show_failed"}}) {
        SCOPED_TRACE(c.code);
        AdsFixture f(Network{.loadDelay = 0, .showFailureCode = c.code});
        int finished = 0;
        // The first call finds nothing loaded, finishes at once and starts the load. Only the
        // second call gets as far as the show that fails, so two finishes are expected in all.
        AdManager::ShowInterstitialAd([&] { ++finished; });
        ASSERT_TRUE(f.StepFor(1, [] { return Mediation::IsInterstitialReady(); }));
        f.Step(2);
        AdManager::ShowInterstitialAd([&] { ++finished; });
        f.Step(2);
        EXPECT_EQ(finished, 2);
        EXPECT_EQ(f.AdEventNames().back(), c.event);
    }
}

TEST(AdManager, NoFillMeansTheInterstitialLoadFails) {
    AdsFixture f(Network{.fillRate = 0, .loadDelay = 0.5});
    engine::log::StartCapture();
    int finished = 0;
    AdManager::ShowInterstitialAd([&] { ++finished; });
    f.Step(60);
    // The one finish comes from the immediate return. The load failing half a second later must
    // not run the callback again.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(f.AdEventNames(), (std::vector<std::string>{"fullads_request", "fullads_request_failed"}));
    EXPECT_TRUE(engine::log::CapturedContains(
        "[AdManager] HandleInterstitialAdFailedToLoad event received: No fill"));
}

TEST(AdManager, WithoutAnAdServiceTheCallerStillHearsTheOutcome) {
    // A bare harness is used instead of AdsFixture, so there is no container and no ad unit to
    // ask.
    engine::testkit::Harness h(AdsFixture::Options());
    Calls calls;
    RequestRewarded(calls);
    // 320 frames is about 5.3 s, just past the wait, which runs its full length even with no
    // service present.
    h.Step(320);
    EXPECT_EQ(calls.order, (std::vector<std::string>{"popup", "failed", "close"}));
    int finished = 0;
    AdManager::ShowInterstitialAd([&] { ++finished; });
    EXPECT_EQ(finished, 1);
}
