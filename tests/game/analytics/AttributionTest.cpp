// Attribution: each platform's start-up, the app-open event, the callbacks receiver, the key
// kept out of files and log, and the development hosts' printed events.
#include <gtest/gtest.h>

#include <filesystem>

#include "AnalyticsTestSupport.h"
#include "attribution/AttributionCallbacks.h"
#include "attribution/Tracker.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "services/appsflyer/AppsflyerServices.h"

using namespace analytics_test;
using namespace Lumetra::Quillon::Core;

namespace {
// Starts AppsflyerService on device and development platforms, then reads back the attribution
// file, the callbacks receiver and the log. On a device with a key, Startup writes a launch line
// followed by the app-open event; without a key, or on a development host, no attribution file
// appears. The key goes into the settings before Startup. The two helpers below join all files and
// all captured log lines into one text each, so a single search for this key covers them.
constexpr const char* kKey = "secret-dev-key-123";

// Subdirectories are walked too. The rfind at position 0 is a prefix test, so names such as
// "settings.json.tmp" are skipped along with "settings.json", while "my_settings.json" would still
// be read. A file whose read yields no value adds nothing to the text.
std::string AllDataFiles(const std::string& dir) {
    std::string all;
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir))
        // The key's own setting aside, nothing the packages write may hold it.
        if (entry.is_regular_file() && entry.path().filename().string().rfind("settings.json", 0) != 0)
            all += engine::ReadTextFile(entry.path().string()).value_or("");
    return all;
}

// The line break after each entry keeps the end of one line and the start of the next from forming
// a match together.
std::string AllLog() {
    std::string all;
    for (auto& line : engine::log::Captured()) all += line + "\n";
    return all;
}
}  // namespace

TEST(Attribution, DevicesStartTrackingAndRecordTheAppOpen) {
    // The flag says whether the platform's event lines carry an app_id: not on Android, but on
    // iOS.
    const std::pair<engine::PlatformCode, bool> platforms[] = {{engine::PlatformCode::AndroidDevice, false},
                                                               {engine::PlatformCode::IOSDevice, true}};
    for (auto [platform, sendsAppId] : platforms) {
        // The harness is built inside the loop, so the second platform is again an install with an
        // open count of 1.
        engine::testkit::Harness h(Options());
        ContainerReset reset;
        engine::Settings::SetString(AppsflyerService::kDevKeySetting, kKey);
        engine::log::StartCapture();
        MakeContainer(platform);
        auto* service = Bootstrap::GetService<AppsflyerService>();
        ASSERT_NE(service, nullptr);
        service->Startup();
        EXPECT_TRUE(service->IsInitialised());

        // Both lines come from Startup itself, as no event has been logged by the test yet: first
        // the launch, then the app open.
        auto lines = Lines(sdk::attribution::AttributionFilePath(h.DataDir()));
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["launch"], "install");
        EXPECT_EQ(lines[1]["event"], "af_open_session");
        EXPECT_EQ(lines[1]["values"], Json({{"af_count", "1"}}));
        EXPECT_EQ(lines[1].contains("app_id"), sendsAppId) << "the app ID from the asset, on iOS";

        auto* receiver = engine::World::Find("AppsFlyerTrackerCallbacks")
                             ->GetComponent<sdk::attribution::AttributionCallbacks>();
        ASSERT_NE(receiver, nullptr);
        // No Step has run since Startup, so the conversion data must have been delivered by the
        // time Startup returns, and just once.
        EXPECT_EQ(receiver->Received(), 1);
        EXPECT_EQ(Json::parse(receiver->ConversionData())["is_first_launch"], true);

        // The integer 42 is written as the text "42", and the null entry is left out, so "score"
        // is the only value.
        service->LogEvent("level_done",
                          AnalyticsParams{{"score", std::int32_t{42}}, {"gone", std::monostate{}}});
        EXPECT_EQ(Lines(sdk::attribution::AttributionFilePath(h.DataDir())).back()["values"],
                  Json({{"score", "42"}}));

        // The searches come last so that they also cover what the logged event wrote, not just the
        // start-up lines.
        EXPECT_EQ(AllDataFiles(h.DataDir()).find(kKey), std::string::npos)
            << "no file the packages write holds the key";
        EXPECT_EQ(AllLog().find(kKey), std::string::npos) << "the log does not show the key";
    }
}

TEST(Attribution, ALaterStartIsNoInstall) {
    // Both passes share this directory while harness and container are rebuilt, so the second
    // start finds what the first left behind: is_first_launch is true, then false.
    std::string dataDir = engine::testkit::MakeTempDir();
    for (bool first : {true, false}) {
        engine::testkit::Harness h(Options(dataDir));
        ContainerReset reset;
        engine::Settings::SetString(AppsflyerService::kDevKeySetting, kKey);
        MakeContainer(engine::PlatformCode::AndroidDevice);
        Bootstrap::GetService<AppsflyerService>()->Startup();
        auto* receiver = engine::World::Find("AppsFlyerTrackerCallbacks")
                             ->GetComponent<sdk::attribution::AttributionCallbacks>();
        EXPECT_EQ(Json::parse(receiver->ConversionData())["is_first_launch"], first);
    }
    // The directory was made by this test, and it is removed only after the last pass's harness
    // has been destroyed.
    std::filesystem::remove_all(dataDir);
}

TEST(Attribution, WithoutADeveloperKeyNothingIsTracked) {
    engine::testkit::Harness h(Options());
    ContainerReset reset;
    engine::log::StartCapture();
    MakeContainer(engine::PlatformCode::AndroidDevice);
    auto* service = Bootstrap::GetService<AppsflyerService>();
    service->Startup();  // the fixture asset has an empty key and no setting gives one
    EXPECT_FALSE(service->IsInitialised());
    EXPECT_TRUE(engine::log::CapturedContains("no developer key"));
    EXPECT_FALSE(std::filesystem::exists(sdk::attribution::AttributionFilePath(h.DataDir())));
}

TEST(Attribution, DevelopmentHostsOnlyPrint) {
    for (auto platform : {engine::PlatformCode::WindowsDevelopment, engine::PlatformCode::MacDevelopment}) {
        engine::testkit::Harness h(Options());
        ContainerReset reset;
        engine::log::StartCapture();
        MakeContainer(platform);
        auto* service = Bootstrap::GetService<AppsflyerService>();
        service->Startup();
        // Every printed pair is followed by a comma and a space, the last one too, which is why
        // the expected text ends in "score=9, ". The null entry prints nothing.
        service->LogEvent("song_start", AnalyticsParams{{"level", std::string("4a")},
                                                        {"score", std::int32_t{9}},
                                                        {"gone", std::monostate{}}});
        EXPECT_TRUE(engine::log::CapturedContains("[Editor] LogEvent af_open_session"));
        EXPECT_TRUE(engine::log::CapturedContains("[Editor] LogEvent params: level=4a, score=9, "));
        EXPECT_FALSE(std::filesystem::exists(sdk::attribution::AttributionFilePath(h.DataDir())));
    }
}
