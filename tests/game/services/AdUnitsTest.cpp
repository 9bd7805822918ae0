// The ad units over the package: start-up, events handed to the main thread, analytics per step,
// subscribers that throw, and a missing analytics provider.
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "engine/core/Log.h"
#include "services/ads/AdAnalytics.h"
#include "services/core/ConfigurationService.h"

using namespace ads_test;
using sdk::ads::Mediation;
using sdk::ads::ShowingKind;

TEST(AdUnits, ThePackageEventsReachTheUnitsOnlyThroughTheMainThreadQueue) {
    AdsFixture f(Network{.loadDelay = 0});
    auto* unit = Bootstrap::GetService<IronSourceRewardedVideo>();
    // Advance moves the package alone. No frame is stepped, so its event stays in the queue and
    // the package and the unit disagree for a moment.
    Mediation::Advance(0.1);  // the package answers the load, as it would on its own thread
    EXPECT_TRUE(Mediation::IsRewardedVideoAvailable());
    EXPECT_FALSE(unit->RewardedVideoAvailability()) << "not before the main loop takes the event";
    EXPECT_GT(DoOnMainThread::PendingCount(), 0u);
    f.Step();
    EXPECT_TRUE(unit->RewardedVideoAvailability());
}

TEST(AdUnits, StartUpReadsTheConfigurationAndHonoursConsent) {
    struct Case {
        const char* folder;
        bool initialised;
        bool consent;
    };
    const Case cases[] = {
        {RAVLUNE_TEST_FIXTURES "/ads/resources", true, true},
        {RAVLUNE_TEST_FIXTURES "/ads-noconsent/resources", true, false},
        {RAVLUNE_TEST_FIXTURES "/resources", false, false},  // no "ironsource" asset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // The service is set up by hand because AdsFixture always uses one resource folder and
        // starts the service itself. The folder has to be changed before the harness is built from
        // these options.
        engine::testkit::HarnessOptions o = AdsFixture::Options();
        o.resourceDir = c.folder;
        engine::testkit::Harness h(o);
        engine::log::StartCapture();
        engine::GameObject* go = engine::World::CreateGameObject("IronSourceService");
        auto* service = go->AddComponent<IronSourceService>();
        Bootstrap b;
        Bootstrap::Instance = &b;
        b.AddService<ConfigurationService>();
        service->Startup();
        // Startup counts as done even when the asset is missing; only initialised tells whether
        // the package was really started.
        EXPECT_TRUE(service->started);
        EXPECT_EQ(service->initialised, c.initialised);
        EXPECT_EQ(Mediation::IsInitialised(), c.initialised);
        if (c.initialised) {
            EXPECT_EQ(Mediation::Consent(), c.consent);
        } else {
            EXPECT_TRUE(engine::log::CapturedContains("Could not found ironsource asset"));
        }
        // The container is a local of this pass, so the global pointer must be cleared before it
        // goes out of scope.
        Bootstrap::Instance = nullptr;
        // The package's state is global. Without the shutdown the last case would find it still
        // initialised by the one before.
        Mediation::Shutdown();
    }
}

TEST(AdUnits, AnApplicationPauseReachesThePackage) {
    AdsFixture f(Network{.loadDelay = 0, .adSeconds = 2});
    auto* unit = Bootstrap::GetService<IronSourceInterstitial>();
    unit->LoadInterstitial();
    f.Step(3);
    unit->ShowInterstitial();
    ASSERT_EQ(Mediation::Showing(), ShowingKind::Interstitial);
    engine::World::BroadcastApplicationPause(true);
    // 300 frames is five seconds, more than twice the length of the ad, so it would have closed by
    // now if the pause had not stopped its countdown.
    f.Step(300);
    EXPECT_EQ(Mediation::Showing(), ShowingKind::Interstitial);
    engine::World::BroadcastApplicationPause(false);
    // At most two seconds of the ad are left after the pause, and 2.5 s allows for them.
    EXPECT_TRUE(f.StepFor(2.5, [] { return Mediation::Showing() == ShowingKind::None; }));
}

TEST(AdUnits, AVideoForAPlacementThatIsNotAvailableIsNeverShown) {
    AdsFixture f(Network{.fillRate = 0});
    auto* unit = Bootstrap::GetService<IronSourceRewardedVideo>();
    int failed = 0;
    // This counts failures reported by the package, as opposed to the unit's own refusal.
    unit->onVideoAdShowFailedEvent.Add([&](const std::string&) { ++failed; });
    auto placement = unit->GetPlacement("DefaultRewardedVideo");
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->RewardName, "Gems");
    // An unknown name gives an empty result, so callers must test it before they use the
    // placement.
    EXPECT_FALSE(unit->GetPlacement("Nowhere"));
    unit->ShowRewardedVideo(*placement);
    f.Step(3);
    EXPECT_EQ(failed, 0) << "the package was not asked";
    // The unit logs the attempt first and the refusal after it.
    EXPECT_EQ(f.AdEventNames(), (std::vector<std::string>{"videoads_show_ready", "videoads_show_notready"}));
}

TEST(AdUnits, AShownVideoIsNotReportedAsNotReady) {
    AdsFixture f(Network{.loadDelay = 0});
    f.Step(3);
    Bootstrap::GetService<IronSourceRewardedVideo>()->ShowRewardedVideo();
    f.Step(2);
    // The counterpart of the test above: with a video loaded, the attempt is followed by the show
    // event and no not-ready event.
    EXPECT_EQ(f.AdEventNames(), (std::vector<std::string>{"videoads_show_ready", "videoads_show"}));
}

TEST(AdUnits, ASubscriberThatThrowsDoesNotStopTheUnit) {
    AdsFixture f(Network{.loadDelay = 0, .adSeconds = 1});
    engine::log::StartCapture();
    auto* unit = Bootstrap::GetService<IronSourceRewardedVideo>();
    int later = 0;
    // The throwing subscriber is added first, so the count in the second one shows that the
    // remaining subscribers are still called.
    unit->onVideoAdRewardedEvent.Add(
        [](const std::string&, const std::string&, int) { throw std::runtime_error("screen went away"); });
    unit->onVideoAdRewardedEvent.Add([&](const std::string&, const std::string&, int) { ++later; });
    f.Step(3);
    unit->ShowRewardedVideo();
    ASSERT_TRUE(f.StepFor(2, [] { return Mediation::Showing() == ShowingKind::None; }));
    f.Step(2);
    // The exception's text ends up in the log, which is the only trace it leaves.
    EXPECT_TRUE(engine::log::CapturedContains("Ads Analytics error: screen went away"));
    EXPECT_EQ(later, 1);
    EXPECT_EQ(f.AdEventNames().back(), "videoads_finish") << "the unit carried on";
}

TEST(AdUnits, WithoutAnAnalyticsProviderNothingIsSent) {
    struct Case {
        const char* name;
        std::function<void()> log;
    };
    const Case cases[] = {
        {"interstitial", [] { LogFullAds("fullads_request"); }},
        {"rewarded", [] { LogVideoAds("videoads_show"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testkit::Harness h(AdsFixture::Options());
        // The container exists but has no services in it, so the log helpers find a Bootstrap and
        // no provider. They must report that and return.
        Bootstrap b;
        Bootstrap::Instance = &b;
        engine::log::StartCapture();
        c.log();
        EXPECT_TRUE(engine::log::CapturedContains("Missing an analytics provider"));
        // Cleared while b is still alive, so the next case does not start with a pointer to a
        // destroyed container.
        Bootstrap::Instance = nullptr;
    }
}

TEST(AdUnits, TheBannerUnitForwardsAndLogsThePackageEvents) {
    AdsFixture f(Network{.loadDelay = 0.2f});
    engine::log::StartCapture();
    auto* banner = Bootstrap::GetService<IBannerAds>();
    banner->LoadBanner(IBannerAds::BannerPosition::TOP);
    // Twenty frames is a third of a second, enough for the 0.2 s load and for the event to pass
    // through the queue.
    f.Step(20);
    EXPECT_TRUE(engine::log::CapturedContains("IronsourceBanner: BannerAdLoadedEvent"));
    EXPECT_TRUE(Mediation::IsBannerShown());
    // Hiding and showing take effect within the call, so no frame is stepped before the checks.
    banner->HideBanner();
    EXPECT_FALSE(Mediation::IsBannerShown());
    banner->ShowBanner();
    EXPECT_TRUE(Mediation::IsBannerShown());
}
