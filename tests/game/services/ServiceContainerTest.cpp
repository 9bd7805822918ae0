// The service container: on/off list, platform filter, creation order, look-ups, start-up,
// the second container, the main-thread queue and configuration assets.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/testing/Harness.h"
#include "services/ServiceInterfaces.h"
#include "services/ads/IronSourceServices.h"
#include "services/appsflyer/AppsflyerServices.h"
#include "services/core/Bootstrap.h"
#include "services/core/ConfigurationService.h"
#include "services/core/DoOnMainThread.h"
#include "services/firebase/FirebaseServices.h"

using namespace engine;
using namespace Lumetra::Quillon::Core;

namespace {
// The container tests share this fixture folder, which also holds the configuration assets read by
// the last test. Most of them build a container by hand with MakeContainer and then look at the
// captured log or at GetService.
testkit::HarnessOptions Options() {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_TEST_FIXTURES "/resources";
    return o;
}

// A container built by hand with a given on/off list and platform.
Bootstrap* MakeContainer(const std::string& configs, PlatformCode platform) {
    // The container is created dormant, and its set-up is done here step by step with the caller's
    // list and platform. The list has to be assigned before RegisterServices, which leaves out the
    // packages that are switched off.
    GameObject* go = World::CreateDormant("Bootstrap", -1, nullptr);
    auto* b = static_cast<Bootstrap*>(World::AddDormantComponent(go, Bootstrap::StaticType()));
    Bootstrap::Instance = b;
    b->serviceConfigurations = ServiceConfigurations::Parse(configs);
    b->RegisterServices(RegisteredServiceTypes(), static_cast<int>(platform));
    return b;
}

// Gives the type names in the order of creation. Searching backwards from position 0 is a test for
// a prefix, and "Inject " has 7 characters, so "Inject TrackCallback" yields "TrackCallback".
// Capture must be running before the container is made.
std::vector<std::string> InjectedNames() {
    std::vector<std::string> out;
    for (auto& line : log::Captured())
        if (line.rfind("Inject ", 0) == 0) out.push_back(line.substr(7));
    return out;
}
}  // namespace

TEST(ServiceContainer, CreatesServicesByOrderThenDeclaration) {
    testkit::Harness h(Options());
    log::StartCapture();
    // An empty list has no record for any package, so nothing is switched off and the platform
    // alone filters.
    MakeContainer(R"({"configs": []})", PlatformCode::WindowsDevelopment);
    std::vector<std::string> expected = {"DoOnMainThread",
                                         "IronsourceBanner",
                                         "IronSourceInterstitial",
                                         "IronSourceRewardedVideo",
                                         "IronSourceService",
                                         "FirebaseAnalyticsService",
                                         "FirebaseMessagingService",
                                         "FirebaseRemoteConfigService",
                                         "GoogleServiceChecker",
                                         "AppsflyerWindowsService",
                                         "TrackCallback"};
    // Comparing the whole list checks the order and also that nothing else was created, such as
    // the attribution service of another platform.
    EXPECT_EQ(InjectedNames(), expected);
    EXPECT_NE(World::Find("AppsFlyerTrackerCallbacks"), nullptr) << "the record's object name is used";
    // This service does not appear among the injected names above, yet the look-up still has to
    // find it.
    EXPECT_NE(Bootstrap::GetService<ConfigurationService>(), nullptr) << "plain services are created too";
    // The static pointer would otherwise outlive the container, which goes away with the harness.
    Bootstrap::Instance = nullptr;
}

TEST(ServiceContainer, OnePlatformGetsExactlyOneAttributionService) {
    // A null name marks a platform that gets no attribution service.
    const std::pair<PlatformCode, const char*> cases[] = {
        {PlatformCode::AndroidDevice, "AppsflyerAndroidService"},
        {PlatformCode::WindowsDevelopment, "AppsflyerWindowsService"},
        {PlatformCode::IOSDevice, "AppsflyerIosService"},
        {PlatformCode::MacDevelopment, "AppsflyerMacService"},
        {PlatformCode::LinuxDesktop, nullptr}};
    for (auto [platform, name] : cases) {
        // Each platform gets a fresh world, so a service object from the previous pass cannot
        // satisfy World::Find.
        testkit::Harness h(Options());
        log::StartCapture();
        MakeContainer(R"({"configs": []})", platform);
        int attribution = 0;
        // Adds 1 for each name that begins with "Appsflyer"; the comparison converts to 0 or 1.
        for (auto& n : InjectedNames()) attribution += n.rfind("Appsflyer", 0) == 0;
        EXPECT_EQ(attribution, name ? 1 : 0) << static_cast<int>(platform);
        if (name) {
            EXPECT_NE(World::Find(name), nullptr);
        }
        Bootstrap::Instance = nullptr;
    }
}

TEST(ServiceContainer, PackagesSwitchOffIgnoringCaseAndLookupsFallBack) {
    testkit::Harness h(Options());
    log::StartCapture();
    // The list spells the package in lower case and the check below asks in upper case, so both
    // have to match whatever the case.
    Bootstrap* b = MakeContainer(R"({"configs": [{"name": "lumfirebase", "enable": false}]})",
                                 PlatformCode::AndroidDevice);
    for (auto& n : InjectedNames()) EXPECT_EQ(n.find("Firebase"), std::string::npos) << n;
    // The cast gives null for a missing service as well as for one of another type, so this one
    // check covers both.
    EXPECT_NE(dynamic_cast<AppsflyerAndroidService*>(Bootstrap::GetService<IAnalytics>()), nullptr)
        << "analytics look-ups find the attribution service";
    EXPECT_FALSE(b->IsServiceEnable("LUMFIREBASE"));
    EXPECT_TRUE(b->IsServiceEnable("LumIronSource")) << "no record: on";
    EXPECT_TRUE(b->IsServiceEnable("")) << "no package: on";
    Bootstrap::Instance = nullptr;
}

TEST(ServiceContainer, AnalyticsLookupPrefersTheFirstRegistered) {
    testkit::Harness h(Options());
    MakeContainer(R"({"configs": []})", PlatformCode::AndroidDevice);
    // Both analytics services exist here, and the Firebase one is registered earlier, so it is the
    // one returned.
    EXPECT_NE(dynamic_cast<FirebaseAnalyticsService*>(Bootstrap::GetService<IAnalytics>()), nullptr);
    Bootstrap::Instance = nullptr;
}

TEST(ServiceContainer, MissingOrBrokenListCountsEveryPackageOn) {
    // A bare container on the stack is enough, because IsServiceEnable is asked here without any
    // service having been registered.
    Bootstrap b;
    b.serviceConfigurations = ServiceConfigurations{};
    EXPECT_TRUE(b.IsServiceEnable("LumFirebase"));
    // Text that is not JSON must come back as a usable result instead of an exception.
    b.serviceConfigurations = ServiceConfigurations::Parse("{not json");
    EXPECT_TRUE(b.IsServiceEnable("LumFirebase"));
    // Valid JSON without the "configs" key gives an empty list, which again means that everything
    // is on.
    b.serviceConfigurations = ServiceConfigurations::Parse(R"({"other": 1})");
    EXPECT_TRUE(b.serviceConfigurations.configs.empty());
    EXPECT_TRUE(b.IsServiceEnable("LumFirebase"));
}

TEST(ServiceContainer, StartupRunsMarkedServicesThatOfferIt) {
    testkit::Harness h(Options());
    Bootstrap* b = MakeContainer(R"({"configs": []})", PlatformCode::WindowsDevelopment);
    // Registering creates the services but does not start them, so this second pass over the same
    // types is called explicitly. The Windows platform is chosen above because its attribution
    // service is among those checked.
    b->RunStartups(RegisteredServiceTypes());
    EXPECT_TRUE(Bootstrap::GetService<IronSourceService>()->started);
    EXPECT_TRUE(Bootstrap::GetService<FirebaseAnalyticsService>()->started);
    EXPECT_TRUE(Bootstrap::GetService<GoogleServiceChecker>()->started);
    EXPECT_TRUE(Bootstrap::GetService<AppsflyerWindowsService>()->started);
    Bootstrap::Instance = nullptr;
}

TEST(ServiceContainer, ASecondContainerRemovesItself) {
    testkit::Harness h(Options());
    GameObject* first = World::CreateGameObject("First");
    // Here the container is added in the ordinary way and has to set Instance and register its
    // services by itself.
    auto* b1 = first->AddComponent<Bootstrap>();
    ASSERT_EQ(Bootstrap::Instance, b1);
    std::size_t services = b1->m_Services.size();
    // A Ref can still be asked whether its object is alive after the destruction, where a plain
    // pointer would dangle.
    Ref<GameObject> second = World::CreateGameObject("Second");
    second->AddComponent<Bootstrap>();
    EXPECT_FALSE(second.IsAlive()) << "destroyed at once";
    EXPECT_EQ(Bootstrap::Instance, b1);
    // The duplicate must leave the first container's services as they were, neither adding to them
    // nor clearing them.
    EXPECT_EQ(b1->m_Services.size(), services);
}

TEST(ServiceContainer, MainThreadQueueRunsTasksFromOtherThreadsInOrder) {
    testkit::Harness h(Options());
    World::CreateGameObject("Queue")->AddComponent<DoOnMainThread>();
    std::vector<int> ran;
    std::thread worker([&] {
        // The index is captured by value because the loop variable has moved on by the time a task
        // runs; the vector is captured by reference and outlives the queue's work.
        for (int i = 0; i < 100; ++i) DoOnMainThread::QueueOnMainThread([&ran, i] { ran.push_back(i); });
    });
    // Joining first means that all 100 tasks are queued before the frame below. The vector itself
    // needs no lock, since the tasks that write to it run on the main thread.
    worker.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs off the main thread";
    // A single frame has to empty the queue, however many tasks are waiting.
    h.Step();
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
}

TEST(ServiceContainer, ConfigurationAssets) {
    testkit::Harness h(Options());
    log::StartCapture();
    ConfigurationService config;
    // A missing asset gives an empty result and a log line, so callers have to test the result
    // before using it.
    auto missing = config.GetConfiguration<IronSourceService, IronSourceConfiguration>();
    EXPECT_FALSE(missing);
    EXPECT_TRUE(log::CapturedContains("Could not found ironsource asset"));
    auto appsflyer = config.GetConfiguration<AppsflyerAndroidService, AppsflyerConfiguration>();
    ASSERT_TRUE(appsflyer) << "the attribute is inherited from the base service";
    EXPECT_EQ(appsflyer->devKey, "dev-key-from-settings");
    auto none = config.GetConfiguration<TrackCallback, AppsflyerConfiguration>();
    EXPECT_FALSE(none) << "a type without the attribute has no configuration";
}
