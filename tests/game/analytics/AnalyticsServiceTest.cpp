// The analytics service: safe names, how values travel, the off state, the package's failures,
// and what switching on does (first event, app-open count).
#include <gtest/gtest.h>

#include <filesystem>

#include "AnalyticsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

using namespace analytics_test;
using Lumetra::Quillon::Core::AnalyticsParams;
using Lumetra::Quillon::Core::Bootstrap;
using Lumetra::Quillon::Core::FirebaseAnalyticsService;

// Checks the analytics service against the event lines the package writes into the harness's data
// directory, and against the captured log. Each test builds the Harness before the ContainerReset,
// so on the way out Bootstrap::Instance is cleared while the harness still exists.
// EnabledAnalytics makes the container, switches the service on and runs one Step. Tests that look
// at the off state or at the moment of switching on call MakeContainer themselves and take those
// steps one at a time.
TEST(AnalyticsService, SpacesAndHyphensBecomeUnderscores) {
    // Replacement is one for one and runs are not collapsed: "a - b" has space, hyphen, space and
    // so gives three underscores. An empty name comes back empty.
    const std::pair<const char*, const char*> names[] = {{"song start", "song_start"},
                                                         {"song-start", "song_start"},
                                                         {"a - b", "a___b"},
                                                         {"plain", "plain"},
                                                         {"", ""}};
    for (auto [in, out] : names) EXPECT_EQ(FirebaseAnalyticsService::ValidateFirebaseName(in), out) << in;

    engine::testkit::Harness h(Options());
    ContainerReset reset;
    auto* service = EnabledAnalytics(h);
    service->LogEvent("my event-name",
                      AnalyticsParams{{"the key", std::string("v")}, {"other-key", std::string("w")}});
    // Switching on has already written its own event to the file, so the event just logged is the
    // last one.
    auto e = Events(h.DataDir()).back();
    EXPECT_EQ(e["event"], "my_event_name");
    // Json is an ordered type, so the keys come back in the order the parameters were passed.
    EXPECT_EQ(Keys(e["params"]), (std::vector<std::string>{"the_key", "other_key"}));
}

TEST(AnalyticsService, ValueKinds) {
    engine::testkit::Harness h(Options());
    ContainerReset reset;
    auto* service = EnabledAnalytics(h);
    engine::log::StartCapture();
    // The explicit types pick the variant's alternative, and that decides the form written: the
    // same 7 becomes text as an int32 and a JSON number as an int64. 1.5 and 2.25 are exact in
    // binary, so widening the float to double loses nothing.
    service->LogEvent("kinds", AnalyticsParams{{"i32", std::int32_t{7}},
                                               {"i64", std::int64_t{7}},
                                               {"f", 1.5f},
                                               {"d", 2.25},
                                               {"text", std::string("x")},
                                               {"missing", std::monostate{}}});
    auto p = Events(h.DataDir()).back()["params"];
    EXPECT_EQ(p["i32"], "7") << "a 32-bit integer travels as text";
    EXPECT_TRUE(p["i64"].is_number_integer());
    EXPECT_EQ(p["i64"].get<int>(), 7);
    EXPECT_DOUBLE_EQ(p["f"].get<double>(), 1.5);
    EXPECT_DOUBLE_EQ(p["d"].get<double>(), 2.25);
    EXPECT_EQ(p["text"], "x");
    // A null value is left out of the line rather than written as JSON null, and it does not hold
    // back the other parameters.
    EXPECT_FALSE(p.contains("missing"));
    EXPECT_TRUE(engine::log::CapturedContains("Parameter missing is null"));
}

TEST(AnalyticsService, WhileOffNothingIsSentAndNothingRaised) {
    engine::testkit::Harness h(Options());
    ContainerReset reset;
    // EnabledAnalytics would call SetEnable(true), so the bare container is used to keep the
    // service off.
    MakeContainer();
    auto* service = Bootstrap::GetService<FirebaseAnalyticsService>();
    ASSERT_FALSE(service->Enable()) << "off until the dependency check succeeds";
    EXPECT_NO_THROW(service->LogEvent("song_start"));
    EXPECT_NO_THROW(service->LogEvent("song_start", AnalyticsParams{{"level", std::string("1")}}));
    // Running a frame gives work queued for the main thread its chance, so the missing file and
    // the missing count below are not just a matter of timing.
    h.Step();
    EXPECT_FALSE(std::filesystem::exists(sdk::analytics::EventsFilePath(h.DataDir())));
    EXPECT_FALSE(engine::Settings::HasKey(FirebaseAnalyticsService::kOpenSessionKey));
}

TEST(AnalyticsService, APackageFailureIsLoggedAndTheGameGoesOn) {
    engine::testkit::Harness h(Options());
    ContainerReset reset;
    auto* service = EnabledAnalytics(h);
    engine::log::StartCapture();
    EXPECT_NO_THROW(service->LogEvent("bad.name"));
    // The event name is valid here and only the key is bad. The name rule changes spaces and
    // hyphens, so the dot and the slash reach the package, which rejects them.
    EXPECT_NO_THROW(service->LogEvent("ok", AnalyticsParams{{"bad/key", std::string("v")}}));
    EXPECT_TRUE(engine::log::CapturedContains("Firebase LogEvent Exception:invalid event name \"bad.name\""));
    EXPECT_TRUE(
        engine::log::CapturedContains("Firebase LogEvent Exception:invalid parameter name \"bad/key\""));
    // A good event after the two rejected ones shows that a failure does not leave the service
    // stuck.
    service->LogEvent("after_failure");
    EXPECT_EQ(Events(h.DataDir()).back()["event"], "after_failure");
}

TEST(AnalyticsService, SwitchingOnSendsTheFirstEventAndCountsTheAppOpen) {
    engine::testkit::Harness h(Options());
    ContainerReset reset;
    engine::log::StartCapture();
    MakeContainer();
    auto* service = Bootstrap::GetService<FirebaseAnalyticsService>();
    service->SetEnable(true);
    EXPECT_TRUE(engine::log::CapturedContains("Enabling FIREBASE ANALYTIC."));
    EXPECT_FALSE(engine::Settings::HasKey("lum_open_session"))
        << "counted on the main-thread queue, a frame later";
    // This frame runs the queued work that raises the open count from nothing to 1 and sends it as
    // a user property.
    h.Step();
    EXPECT_EQ(engine::Settings::GetInt("lum_open_session"), 1);

    auto lines = Lines(sdk::analytics::EventsFilePath(h.DataDir()));
    // The order matters: the first event goes out during SetEnable, the user property only with
    // the queued work of the next frame.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "fb_analytics_initialize");
    EXPECT_EQ(lines[1]["user_property"], "lum_open_session");
    EXPECT_EQ(lines[1]["value"], "1");
    service->LogEvent("later");
    // A user property is sent once on its own line and then travels with later events under
    // "user".
    EXPECT_EQ(Events(h.DataDir()).back()["user"]["lum_open_session"], "1");

    engine::Settings::Close();
    engine::Settings::Open(h.DataDir());
    EXPECT_EQ(engine::Settings::GetInt("lum_open_session"), 1) << "the count is on disk";
}

TEST(AnalyticsService, AnInvalidCollectorAddressKeepsEventsOnTheDevice) {
    engine::testkit::Harness h(Options());
    ContainerReset reset;
    // The address has to be in the settings, and the capture running, before EnabledAnalytics,
    // because the refusal is logged while the service is being switched on.
    engine::Settings::SetString(FirebaseAnalyticsService::kCollectorUrlSetting, "file:///etc/passwd");
    engine::log::StartCapture();
    auto* service = EnabledAnalytics(h);
    EXPECT_TRUE(engine::log::CapturedContains("not an http(s) address"));
    EXPECT_FALSE(engine::log::CapturedContains("/etc/passwd")) << "the address is not logged";
    EXPECT_EQ(service->Sdk()->ActiveCollector(), nullptr);
    EXPECT_FALSE(Events(h.DataDir()).empty());
}
