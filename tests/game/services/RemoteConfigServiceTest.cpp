// The remote-configuration service: defaults from the resources, switching on fetches from the
// source in the settings, the result handled on the main thread, typed getters of wrong types.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "services/core/DoOnMainThread.h"
#include "services/firebase/FirebaseRemoteConfigService.h"

using namespace engine;
using namespace Lumetra::Quillon::Core;

namespace {

// The defaults are read from this resource folder. The fetching tests follow one order: harness,
// service, Completion, SetEnable, and then frames until a result arrives.
testkit::HarnessOptions Options() {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_TEST_FIXTURES "/notifications/resources";
    o.audio = false;
    return o;
}

// The service with the main-thread queue beside it, reading `source`.
FirebaseRemoteConfigService* MakeService(const std::string& source) {
    // The source is written to the settings before the service exists, so it is in place whenever
    // the service first reads it.
    Settings::SetString(FirebaseRemoteConfigService::kSourceSetting, source);
    // The result of a fetch reaches the main thread through this queue; without it the waiting
    // tests would run into their deadline.
    World::CreateGameObject("DoOnMainThread")->AddComponent<DoOnMainThread>();
    return World::CreateGameObject("FirebaseRemoteConfigService")
        ->AddComponent<FirebaseRemoteConfigService>();
}

// Records the outcome of a fetch through the static callback. The optional keeps "nothing reported
// yet" apart from "reported false". The callback holds a pointer to this object, so the object
// must stay where it was built, and the destructor clears the callback before that pointer goes
// stale.
struct Completion {
    std::optional<bool> result;
    std::thread::id thread;
    Completion() {
        FirebaseRemoteConfigService::onRemoteConfigFetchComplete = [this](bool ok) {
            result = ok;
            thread = std::this_thread::get_id();
        };
    }
    ~Completion() { FirebaseRemoteConfigService::onRemoteConfigFetchComplete = nullptr; }
};

}  // namespace

TEST(RemoteConfigService, DefaultsComeFromTheResources) {
    testkit::Harness h(Options());
    // With an empty source and the service never switched on, the resources are the only place
    // these values can come from.
    FirebaseRemoteConfigService* service = MakeService("");
    EXPECT_EQ(service->GetIntValueRemoteConfig("speed"), 1);
    EXPECT_EQ(service->GetStringValueRemoteConfig("title"), "Default title");
    EXPECT_FALSE(service->GetBoolValueRemoteConfig("beta"));
    // An unknown key reads as 0 and is not an error.
    EXPECT_EQ(service->GetIntValueRemoteConfig("missing"), 0);
    EXPECT_FALSE(service->Enable());
}

TEST(RemoteConfigService, SwitchingOnFetchesActivatesAndReportsOnTheMainThread) {
    testkit::Harness h(Options());
    const std::string source = h.DataDir() + "/remote.json";
    // The temporary stream is destroyed at the end of this statement, so the file is complete and
    // closed before the service can read it.
    std::ofstream(source) << R"({"speed": 3, "title": "Summer", "beta": "yes", "ratio": 0.5,
                                 "huge": 9000000000, "tiny": -9000000000, "fraction": "2.5"})";
    log::StartCapture();
    FirebaseRemoteConfigService* service = MakeService(source);
    // Set up before SetEnable so that even a very fast fetch cannot report unnoticed. It is
    // declared after the harness and therefore destroyed first.
    Completion completion;
    service->SetEnable(true);
    EXPECT_TRUE(service->Enable());
    // Frames have to keep running during the wait because the queue is worked off in them. The
    // ASSERT also protects the dereference on the next line.
    ASSERT_TRUE(h.StepUntil([&] { return completion.result.has_value(); }, testkit::kWorkerDeadline));
    EXPECT_TRUE(*completion.result);
    // The test body runs on the main thread, so its own thread id is the one to compare with.
    EXPECT_EQ(completion.thread, std::this_thread::get_id());
    // The last fragment stops before the fetch time, which differs from run to run.
    for (const char* line : {"RemoteConfig Fetching data...", "RemoteConfig configured and ready!",
                             "Firebase RemoteConfig Fetch completed successfully!, Developer to do with "
                             "Firebase Remote Config Here",
                             "RemoteConfig Remote data loaded and ready (last fetch time "})
        EXPECT_TRUE(log::CapturedContains(line)) << line;

    // Each key goes through all four getters, so every row also shows what the getters of the
    // wrong type return.
    struct Case {
        const char* key;
        std::int32_t asInt;
        float asFloat;
        const char* asString;
        bool asBool;
    };
    // A value that is not a whole number gives 0 as an integer: "2.5" reads as 0, not 2. Numbers
    // beyond 32 bits are clamped, so 9000000000 becomes 2147483647, where wrapping round would
    // give 410065408. Among the values here only "yes" is true; the number 3 is not.
    const Case cases[] = {
        {"speed", 3, 3.0f, "3", false},
        {"title", 0, 0.0f, "Summer", false},
        {"beta", 0, 0.0f, "yes", true},
        {"ratio", 0, 0.5f, "0.5", false},
        {"fraction", 0, 2.5f, "2.5", false},
        {"huge", std::numeric_limits<std::int32_t>::max(), 9e9f, "9000000000", false},
        {"tiny", std::numeric_limits<std::int32_t>::min(), -9e9f, "-9000000000", false},
        {"missing", 0, 0.0f, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(service->GetIntValueRemoteConfig(c.key), c.asInt);
        EXPECT_FLOAT_EQ(service->GetFloatValueRemoteConfig(c.key), c.asFloat);
        EXPECT_EQ(service->GetStringValueRemoteConfig(c.key), c.asString);
        EXPECT_EQ(service->GetBoolValueRemoteConfig(c.key), c.asBool);
    }

    log::StartCapture();
    service->DisplayAllKeys();
    EXPECT_TRUE(log::CapturedContains("RemoteConfig Current Keys:"));
    EXPECT_TRUE(log::CapturedContains("Firebase Remotes Key:ratio"));
}

TEST(RemoteConfigService, AFailedFetchLogsTheErrorAndReportsFalse) {
    testkit::Harness h(Options());
    log::StartCapture();
    // The harness data folder holds no such file, so the fetch itself has to fail.
    FirebaseRemoteConfigService* service = MakeService(h.DataDir() + "/no-such-file.json");
    Completion completion;
    service->SetEnable(true);
    ASSERT_TRUE(h.StepUntil([&] { return completion.result.has_value(); }, testkit::kWorkerDeadline));
    // A failure is still reported, as false; a caller waiting for the callback is not left
    // hanging.
    EXPECT_FALSE(*completion.result);
    EXPECT_TRUE(log::CapturedContains("RemoteConfig Fetch encountered an error."));
    EXPECT_TRUE(log::CapturedContains("Firebase RemoteConfig Fetch Error"));
    EXPECT_EQ(service->GetIntValueRemoteConfig("speed"), 1) << "defaults still answer";
}

TEST(RemoteConfigService, AServiceRemovedDuringAFetchIsNotCalledBack) {
    testkit::Harness h(Options());
    const std::string source = h.DataDir() + "/remote.json";
    std::ofstream(source) << R"({"speed": 3})";
    FirebaseRemoteConfigService* service = MakeService(source);
    // Stays registered for the whole test, so a late report of either kind would be caught.
    Completion completion;
    service->SetEnable(true);
    // The removal waits for the fetch; what the fetch queued then finds the service gone.
    World::DestroyImmediate(service->gameObject());
    // The queue sits on an object of its own and survives the removal, so these frames give it the
    // chance to run what the fetch left behind.
    h.Step(3);
    EXPECT_FALSE(completion.result.has_value());
}
