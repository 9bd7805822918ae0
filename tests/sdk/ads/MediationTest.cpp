// The simulated network: loads answer after the load delay with the fill rate's chance, shows
// follow the card's countdown, failures carry their codes, and the settings come from the store.
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"

using namespace ads_test;
using namespace sdk::ads;

namespace {
const std::vector<AdUnit> kAllUnits{AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Banner};

// Adding a half rounds to the nearest frame. Plain truncation would lose a frame whenever the
// product came out a hair under a whole number.
int FramesFor(double seconds) { return static_cast<int>(seconds * 60 + 0.5); }
}  // namespace

TEST(Mediation, AnInterstitialLoadAnswersAfterTheDelayWithTheFillRate) {
    struct Case {
        double fillRate;
        double delay;
        int noFillCode;
        const char* answer;
    };
    const Case cases[] = {
        {1.0, 1.0, ErrorCode::NoFill, "full.ready"},
        {1.0, 2.5, ErrorCode::NoFill, "full.ready"},
        {0.0, 1.0, ErrorCode::NoFill, "full.loadFailed 606"},
        {0.0, 0.5, 777, "full.loadFailed 777"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer + std::string(" after ") + std::to_string(c.delay));
        // Harness, package and recorder are made anew for each case, so no loaded ad or recorded
        // line carries over to the next.
        engine::testkit::Harness h(Options());
        PackageReset reset;
        Recorder events;
        NetworkSettings s = Network(c.fillRate, c.delay);
        s.noFillCode = c.noFillCode;
        ASSERT_TRUE(Mediation::Init("key", {AdUnit::Interstitial}, s));
        Mediation::LoadInterstitial();
        // Looks six frames before the delay and six after it. For a delay of 1 s that is frame 54,
        // with no answer yet, and frame 66, with the answer in. The margin absorbs the exact frame
        // on which the timer fires.
        h.Step(FramesFor(c.delay) - 6);
        EXPECT_TRUE(events.lines.empty()) << "no answer before the delay";
        EXPECT_FALSE(Mediation::IsInterstitialReady());
        h.Step(12);
        // Comparing the whole list also proves that the load was answered just once.
        EXPECT_EQ(events.lines, std::vector<std::string>{c.answer});
        EXPECT_EQ(Mediation::IsInterstitialReady(), c.fillRate > 0);
    }
}

TEST(Mediation, TheFillRateIsTheShareOfLoadsFilledAndTheSeedRepeatsThem) {
    // Makes 400 loads with one seed and returns the outcomes as a string of 1s and 0s, so two runs
    // can be compared draw by draw.
    auto draws = [](std::uint64_t seed) {
        engine::testkit::Harness h(Options());
        PackageReset reset;
        Recorder events;
        // Without a delay, one step is enough for each load to be answered.
        NetworkSettings s = Network(0.3, 0);
        s.seed = seed;
        Mediation::Init("key", kAllUnits, s);
        std::string outcome;
        for (int i = 0; i < 400; ++i) {
            Mediation::LoadInterstitial();
            h.Step();
            outcome += Mediation::IsInterstitialReady() ? '1' : '0';
            // A filled ad is shown and closed to use it up. The next pass then starts with nothing
            // ready, and its digit reflects a new draw.
            if (Mediation::IsInterstitialReady()) {
                Mediation::ShowInterstitial();
                Mediation::PressClose();
            }
        }
        return outcome;
    };
    std::string a = draws(7), b = draws(7), c = draws(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    double filled = static_cast<double>(std::count(a.begin(), a.end(), '1')) / a.size();
    // For 400 draws at 0.3 the standard deviation is about 0.023, so 0.07 allows roughly three of
    // them. With the seed fixed, the share does not vary between runs.
    EXPECT_NEAR(filled, 0.3, 0.07);
}

TEST(Mediation, ARewardedVideoLoadsByItselfAndEarnsItsRewardWhenTheCountdownEnds) {
    engine::testkit::Harness h(Options());
    PackageReset reset;
    Recorder events;
    Mediation::Init("key", kAllUnits, Network(1, 1, 5));
    EXPECT_FALSE(Mediation::IsRewardedVideoAvailable());
    // No load was asked for: Init alone starts the rewarded video's load. 66 frames take it past
    // the one-second delay.
    h.Step(FramesFor(1.1));
    ASSERT_EQ(events.lines, std::vector<std::string>{"video.available true"});
    events.lines.clear();

    Mediation::ShowRewardedVideo();
    EXPECT_EQ(Mediation::Showing(), ShowingKind::RewardedVideo);
    // These lines are raised inside the show call, before any frame is stepped. Availability drops
    // because the loaded video is now in use.
    EXPECT_EQ(events.lines,
              (std::vector<std::string>{"video.opened", "video.available false", "video.started"}));
    events.lines.clear();
    // 294 of the ad's 300 frames. The 12 steps further down carry it past the end.
    h.Step(FramesFor(4.9));
    EXPECT_TRUE(events.lines.empty()) << "the countdown is still running";
    EXPECT_GT(Mediation::CountdownLeft(), 0);
    h.Step(12);
    // The order is part of the contract: the reward arrives after the end of the video and before
    // the close, so a game can react to the close knowing whether it was earned.
    EXPECT_EQ(events.lines,
              (std::vector<std::string>{"video.ended", "video.rewarded DefaultRewardedVideo Gems 1",
                                        "video.closed"}));
    EXPECT_EQ(Mediation::Showing(), ShowingKind::None);
    events.lines.clear();
    h.Step(FramesFor(1.2));
    EXPECT_EQ(events.lines, std::vector<std::string>{"video.available true"})
        << "the next video loads by itself";
}

TEST(Mediation, ClosingBeforeTheEndGivesNoReward) {
    engine::testkit::Harness h(Options());
    PackageReset reset;
    Recorder events;
    Mediation::Init("key", kAllUnits, Network(1, 0, 5));
    h.Step(2);
    Mediation::ShowRewardedVideo();
    h.Step(60);
    Mediation::PressAd();
    Mediation::PressClose();
    // Steps well past the moment the five-second countdown would have ended, so a reward that was
    // only delayed would show up here.
    h.Step(FramesFor(6));
    EXPECT_TRUE(events.Has("video.clicked"));
    EXPECT_TRUE(events.Has("video.closed"));
    EXPECT_FALSE(events.Has("video.ended"));
    EXPECT_FALSE(events.Has("video.rewarded DefaultRewardedVideo Gems 1"));
}

TEST(Mediation, ShowsThatCannotStartFailWithTheirCode) {
    struct Case {
        const char* name;
        bool init;
        bool loaded;
        bool alreadyShowing;
        int forcedCode;
        std::string placement;
        int code;
    };
    const Case cases[] = {
        {"nothing loaded", true, false, false, 0, "DefaultRewardedVideo", ErrorCode::NoAdsToShow},
        {"not initialised", false, false, false, 0, "DefaultRewardedVideo", ErrorCode::NotInitialised},
        {"forced 509", true, true, false, 509, "DefaultRewardedVideo", 509},
        {"forced 520", true, true, false, 520, "DefaultRewardedVideo", 520},
        {"unknown placement", true, true, false, 0, "Nowhere", ErrorCode::PlacementNotFound},
        {"another ad on the screen", true, true, true, 0, "DefaultRewardedVideo", ErrorCode::AlreadyShowing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testkit::Harness h(Options());
        PackageReset reset;
        // The fill rate decides whether anything is loaded: 1 fills every load and 0 fills none.
        NetworkSettings s = Network(c.loaded ? 1 : 0, 0);
        s.showFailureCode = c.forcedCode;
        if (c.init) Mediation::Init("key", kAllUnits, s);
        Mediation::LoadInterstitial();
        h.Step(2);
        if (c.alreadyShowing) Mediation::ShowInterstitial();
        // Created only after the set-up, so the list holds nothing but what the tested show
        // raises. Events from the loads and from the interstitial are left out.
        Recorder events;
        Mediation::ShowRewardedVideo(c.placement);
        EXPECT_EQ(events.lines, std::vector<std::string>{"video.showFailed " + std::to_string(c.code)});
        // A failed show must leave the screen as it was, either empty or still with the
        // interstitial.
        EXPECT_EQ(Mediation::Showing(), c.alreadyShowing ? ShowingKind::Interstitial : ShowingKind::None);
        // A refused show does not use up the video, so the player can try again without another
        // load.
        if (c.loaded && !c.alreadyShowing) {
            EXPECT_TRUE(Mediation::IsRewardedVideoAvailable()) << "still loaded";
        }
    }
}

TEST(Mediation, TheCountdownRunsInRealTimeAndStopsWhileTheApplicationIsPaused) {
    engine::testkit::Harness h(Options());
    PackageReset reset;
    Recorder events;
    Mediation::Init("key", kAllUnits, Network(1, 0, 2));
    h.Step(2);
    Mediation::ShowInterstitial();  // nothing loaded yet
    EXPECT_TRUE(events.Has("full.showFailed 509"));
    Mediation::LoadInterstitial();
    h.Step(2);
    Mediation::ShowInterstitial();
    ASSERT_EQ(Mediation::Showing(), ShowingKind::Interstitial);
    engine::Time::SetTimeScale(0);  // the game's pause: the ad goes on
    // One second of frames at time scale 0 still takes the two-second countdown to 1.0, so it
    // cannot be running on scaled time.
    h.Step(60);
    EXPECT_NEAR(Mediation::CountdownLeft(), 1.0, 0.05);
    Mediation::OnApplicationPause(true);
    // Five seconds would end the ad several times over if the pause did not hold the countdown.
    h.Step(300);
    EXPECT_NEAR(Mediation::CountdownLeft(), 1.0, 0.05) << "the application is in the background";
    Mediation::OnApplicationPause(false);
    // 70 frames cover the one second that was left, with ten to spare.
    h.Step(70);
    EXPECT_EQ(Mediation::Showing(), ShowingKind::None);
    EXPECT_TRUE(events.Has("full.closed"));
    // The time scale is engine-wide state, so it is put back for whatever runs next.
    engine::Time::SetTimeScale(1);
}

TEST(Mediation, AnEmptyAppKeyIsRefused) {
    engine::testkit::Harness h(Options());
    PackageReset reset;
    Recorder events;
    EXPECT_FALSE(Mediation::Init("", kAllUnits, Network()));
    EXPECT_FALSE(Mediation::IsInitialised());
    // Without a successful Init the load fails at once with 508; no frame has to be stepped for
    // the answer.
    Mediation::LoadInterstitial();
    EXPECT_EQ(events.lines, std::vector<std::string>{"full.loadFailed 508"});
}

TEST(Mediation, EventsGoThroughTheDispatcher) {
    engine::testkit::Harness h(Options());
    PackageReset reset;
    Recorder events;
    std::vector<std::function<void()>> queued;
    // Set before Init so that the very first events already pass through it. The dispatcher
    // receives each event as a function and decides when it runs; here they are only stored.
    Mediation::SetDispatcher([&](std::function<void()> e) { queued.push_back(std::move(e)); });
    Mediation::Init("key", kAllUnits, Network(1, 0));
    Mediation::LoadInterstitial();
    h.Step(2);
    EXPECT_TRUE(events.lines.empty());
    ASSERT_EQ(queued.size(), 2u) << "rewarded availability and interstitial ready";
    // The handlers run now, in the order the events were queued, and only then does the recorder
    // see them.
    for (auto& e : queued) e();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"video.available true", "full.ready"}));
}

TEST(Mediation, AHandlerThatThrowsDoesNotStopTheOthers) {
    engine::testkit::Harness h(Options());
    PackageReset reset;
    // Added ahead of the recorder's own handler for the same event, which must still be called
    // despite the exception.
    auto token = Mediation::Interstitial().ready.Add([] { throw std::runtime_error("boom"); });
    Recorder events;
    Mediation::Init("key", kAllUnits, Network(1, 0));
    Mediation::LoadInterstitial();
    h.Step(2);
    // Removed by hand, since the recorder takes off only the handlers it added itself.
    Mediation::Interstitial().ready.Remove(token);
    EXPECT_TRUE(events.Has("full.ready"));
}

TEST(Mediation, TheBannerLoadsShowsAndHides) {
    engine::testkit::Harness h(Options());
    PackageReset reset;
    Recorder events;
    Mediation::Init("key", kAllUnits, Network(1, 0.5));
    Mediation::LoadBanner(BannerPosition::TOP);
    EXPECT_FALSE(Mediation::IsBannerShown());
    // 36 frames, past the 30 of the half-second delay. The banner is then shown without a call to
    // DisplayBanner, which is needed only after hiding it.
    h.Step(FramesFor(0.6));
    EXPECT_TRUE(events.Has("banner.loaded"));
    EXPECT_TRUE(Mediation::IsBannerShown());
    Mediation::HideBanner();
    EXPECT_FALSE(Mediation::IsBannerShown());
    Mediation::DisplayBanner();
    Mediation::PressBanner();
    EXPECT_TRUE(events.Has("banner.clicked"));
}

TEST(Mediation, NetworkSettingsComeFromTheStoredSettings) {
    engine::testkit::Harness h(Options());
    // Each case names a stored key, the value put there and, through a pointer to member, the
    // field it should reach. The cases also cover the limits: a fill rate of 3 becomes 1 and one
    // of -1 becomes 0, while a delay of -4 becomes 0. The fractions used are exact in binary, so
    // passing through a float does not upset the comparison.
    struct Case {
        const char* key;
        float value;
        double NetworkSettings::*field;
        double expected;
    };
    const Case cases[] = {
        {NetworkSettings::kFillRateKey, 0.25f, &NetworkSettings::fillRate, 0.25},
        {NetworkSettings::kFillRateKey, 3.0f, &NetworkSettings::fillRate, 1.0},
        {NetworkSettings::kFillRateKey, -1.0f, &NetworkSettings::fillRate, 0.0},
        {NetworkSettings::kLoadDelayKey, 0.5f, &NetworkSettings::loadDelaySeconds, 0.5},
        {NetworkSettings::kLoadDelayKey, -4.0f, &NetworkSettings::loadDelaySeconds, 0.0},
        {NetworkSettings::kAdSecondsKey, 2.0f, &NetworkSettings::adSeconds, 2.0},
        {NetworkSettings::kRetryDelayKey, 9.0f, &NetworkSettings::retryDelaySeconds, 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        // Clears the store first, so a key written by the previous case cannot affect this one.
        engine::Settings::DeleteAll();
        engine::Settings::SetFloat(c.key, c.value);
        EXPECT_DOUBLE_EQ(NetworkSettings::FromStore().*c.field, c.expected);
    }
    engine::Settings::DeleteAll();
    engine::Settings::SetString(NetworkSettings::kFillRateKey, "lots");
    // Text that is not a number leaves the field at its default instead of reading as zero.
    EXPECT_DOUBLE_EQ(NetworkSettings::FromStore().fillRate, NetworkSettings{}.fillRate) << "not a number";
    engine::Settings::SetInt(NetworkSettings::kShowFailureCodeKey, 509);
    engine::Settings::SetInt(NetworkSettings::kNoFillCodeKey, 1158);
    EXPECT_EQ(NetworkSettings::FromStore().showFailureCode, 509);
    EXPECT_EQ(NetworkSettings::FromStore().noFillCode, 1158);
}
