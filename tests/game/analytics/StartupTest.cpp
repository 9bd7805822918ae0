// Start-up: the dependency check completes on a worker thread and hands its result to the main
// thread; analytics switches on only when it succeeded; each start on which it did counts one
// app open.
#include <gtest/gtest.h>

#include <filesystem>

#include "AnalyticsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"

using namespace analytics_test;
using engine::testkit::kWorkerDeadline;
using Lumetra::Quillon::Core::Bootstrap;
using Lumetra::Quillon::Core::DoOnMainThread;
using Lumetra::Quillon::Core::FirebaseAnalyticsService;
using Lumetra::Quillon::Core::GoogleServiceChecker;
using sdk::analytics::DependencyStatus;

namespace {
// Starts the services the way the first scene does.
FirebaseAnalyticsService* StartServices(engine::testkit::Harness& h) {
    EXPECT_EQ(engine::SceneManager::LoadSceneNow("ServicesOnly"), "");
    h.Step();  // the container's start runs the start-up steps
    return Bootstrap::GetService<FirebaseAnalyticsService>();
}
}  // namespace

TEST(Startup, TheCheckersResultReachesTheMainThroughTheQueue) {
    engine::testkit::Harness h(Options());
    ContainerReset reset;
    MakeContainer();
    auto* checker = Bootstrap::GetService<GoogleServiceChecker>();
    EXPECT_EQ(checker->DependencyStatus(), DependencyStatus::UnavailableOther)
        << "the status before the check";
    EXPECT_FALSE(checker->IsFinishedChecking());
    checker->Startup();
    // The worker queues its answer; the main thread has not taken it yet.
    ASSERT_TRUE(engine::testkit::WaitFor([] { return DoOnMainThread::PendingCount() > 0; }))
        << "the check's answer never reached the queue";
    ASSERT_EQ(DoOnMainThread::PendingCount(), 1u);
    EXPECT_FALSE(checker->IsFinishedChecking());
    h.Step();
    EXPECT_TRUE(checker->IsFinishedChecking());
    EXPECT_EQ(checker->DependencyStatus(), DependencyStatus::Available);
}

TEST(Startup, AnalyticsSwitchesOnAfterASuccessfulCheckAndCountsEachStart) {
    std::string dataDir = engine::testkit::MakeTempDir();
    for (int start = 1; start <= 2; ++start) {
        engine::testkit::Harness h(Options(dataDir));
        ContainerReset reset;
        auto* analytics = StartServices(h);
        ASSERT_NE(analytics, nullptr);
        EXPECT_TRUE(analytics->started);
        ASSERT_TRUE(h.StepUntil([&] { return analytics->Enable(); }, kWorkerDeadline)) << "start " << start;
        h.Step();
        EXPECT_EQ(engine::Settings::GetInt("lum_open_session"), start);
    }
    std::filesystem::remove_all(dataDir);
}

TEST(Startup, AFailedCheckLeavesAnalyticsOffForTheRun) {
    engine::testkit::Harness h(Options());
    ContainerReset reset;
    // The data folder cannot hold the events file: it is a regular file.
    std::string blocked = h.DataDir() + "/blocked";
    std::ofstream(blocked) << "x";
    std::string original = engine::Platform::PersistentDataPath();
    engine::Platform::SetPersistentDataPath(blocked);
    engine::log::StartCapture();

    auto* analytics = StartServices(h);
    auto* checker = Bootstrap::GetService<GoogleServiceChecker>();
    ASSERT_TRUE(h.StepUntil([&] { return checker->IsFinishedChecking(); }, kWorkerDeadline));
    EXPECT_EQ(checker->DependencyStatus(), DependencyStatus::UnavailablePermission);
    EXPECT_TRUE(
        engine::log::CapturedContains("Could not resolve all Firebase dependencies: UnavailablePermission"));
    h.Step(30);
    EXPECT_FALSE(analytics->Enable());
    EXPECT_NO_THROW(analytics->LogEvent("song_start"));
    EXPECT_FALSE(engine::Settings::HasKey("lum_open_session"));
    engine::Platform::SetPersistentDataPath(original);
}

TEST(Startup, TheRealFirstSceneStartsAnalytics) {
    engine::testkit::HarnessOptions o = Options();
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    engine::testkit::Harness h(o);
    ContainerReset reset;
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Boot"), "");
    h.Step();
    auto* analytics = Bootstrap::GetService<FirebaseAnalyticsService>();
    ASSERT_NE(analytics, nullptr);
    ASSERT_TRUE(h.StepUntil([&] { return analytics->Enable(); }, kWorkerDeadline));
    h.Step();
    EXPECT_EQ(engine::Settings::GetInt("lum_open_session"), 1);
    EXPECT_EQ(Events(h.DataDir()).front()["event"], "fb_analytics_initialize");
}
