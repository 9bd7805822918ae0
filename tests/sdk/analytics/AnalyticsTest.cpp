// The analytics package's client: what reaches the events file, in which form, and when nothing does.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "TestFolder.h"
#include "analytics/Analytics.h"

using namespace sdk::analytics;
using Json = nlohmann::ordered_json;

namespace {
// An empty collector address, which is the default, leaves the client without a collector, so
// tests that pass only a folder exercise the events file alone.
AnalyticsOptions Options(std::string folder, std::string collector = "") {
    AnalyticsOptions o;
    o.dataFolder = std::move(folder);
    o.collectorUrl = std::move(collector);
    return o;
}

// Json::parse throws on a line that is not one complete JSON value, so a torn or malformed line
// fails the calling test without a check of its own. The ordered Json type keeps keys as they
// stand in the file, which the parameter order check relies on.
std::vector<Json> Events(const std::string& file) {
    std::vector<Json> out;
    for (auto& line : ReadLines(file)) out.push_back(Json::parse(line));
    return out;
}
}  // namespace

// No call switches collection on, so this also pins that a new client starts with it off. The file
// must not exist at all: neither the constructor nor the ignored calls may create it.
TEST(Analytics, NothingIsRecordedWhileCollectionIsOff) {
    TestFolder dir;
    Analytics a(Options(dir.path));
    a.LogEvent("song_start", {Parameter::Text("song_id", "x")});
    a.SetUserProperty("lum_open_session", "1");
    EXPECT_FALSE(std::filesystem::exists(a.EventsFile()));
}

TEST(Analytics, EventsAreJsonLinesWithTypedParametersInOrder) {
    TestFolder dir;
    Analytics a(Options(dir.path));
    a.SetAnalyticsCollectionEnabled(true);
    a.LogEvent("fb_analytics_initialize");
    a.SetUserProperty("lum_open_session", "3");
    // The names are deliberately out of alphabetical order: a sorting map would give alpha, big,
    // ratio, zeta. 5000000000 is above 4294967295, so passing it through a 32-bit integer would
    // change it, and 0.25 has an exact binary form.
    a.LogEvent("song_result", {Parameter::Text("zeta", "4a"), Parameter::Int("big", 5000000000LL),
                               Parameter::Double("ratio", 0.25), Parameter::Text("alpha", "x")});

    EXPECT_EQ(a.EventsFile(), dir.path + "/analytics-events.jsonl");
    auto lines = Events(a.EventsFile());
    // SetUserProperty writes a line of its own, so two events and one property make three lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "fb_analytics_initialize");
    EXPECT_TRUE(lines[0]["params"].empty());
    // No property had been set when the first event was logged, so its line carries no user
    // object.
    EXPECT_FALSE(lines[0].contains("user"));
    EXPECT_EQ(lines[1]["user_property"], "lum_open_session");
    EXPECT_EQ(lines[1]["value"], "3");

    const Json& e = lines[2];
    EXPECT_EQ(e["event"], "song_result");
    std::vector<std::string> keys;
    for (auto& [k, v] : e["params"].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "big", "ratio", "alpha"}))
        << "the caller's order is kept";
    EXPECT_TRUE(e["params"]["big"].is_number_integer());
    EXPECT_EQ(e["params"]["big"].get<long long>(), 5000000000LL);
    EXPECT_DOUBLE_EQ(e["params"]["ratio"].get<double>(), 0.25);
    EXPECT_EQ(e["params"]["zeta"], "4a");
    EXPECT_EQ(e["user"]["lum_open_session"], "3") << "user properties travel with later events";
    // Only the rise of seq is fixed here, not its starting value or its step.
    EXPECT_LT(lines[0]["seq"].get<int>(), lines[2]["seq"].get<int>());
    // The time comes from the clock, so only its length is compared: 24 characters, with
    // milliseconds and a closing Z.
    EXPECT_EQ(e["time"].get<std::string>().size(), std::string("2026-12-22T19:40:01.250Z").size());
}

TEST(Analytics, AppendsToWhatEarlierRunsRecorded) {
    TestFolder dir;
    {
        // The inner scope destroys the first client before the second opens the same folder, as a
        // restart would. Collection has to be switched on again for each client.
        Analytics a(Options(dir.path));
        a.SetAnalyticsCollectionEnabled(true);
        a.LogEvent("first");
    }
    Analytics b(Options(dir.path));
    b.SetAnalyticsCollectionEnabled(true);
    b.LogEvent("second");
    auto lines = Events(b.EventsFile());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "first");
    EXPECT_EQ(lines[1]["event"], "second");
}

TEST(Analytics, AFullFileIsMovedAsideOnce) {
    TestFolder dir;
    const std::string file = EventsFilePath(dir.path);
    // The temporary stream closes at the end of the statement, so all 101 bytes are in the file
    // before a client looks at it.
    std::ofstream(file) << std::string(100, 'x') << '\n';
    std::ofstream(file + ".1") << "older\n";
    AnalyticsOptions o = Options(dir.path);
    o.maxFileBytes = 90;  // below the filler, above one event line
    // Run 0 finds 101 bytes against a limit of 90, moves the file to ".1" over the older one and
    // starts afresh. Run 1 finds only the run0 line, which is below 90, and appends. A second move
    // would leave run0 in ".1" and fail both checks below.
    for (int run = 0; run < 2; ++run) {
        Analytics a(o);
        a.SetAnalyticsCollectionEnabled(true);
        a.LogEvent("run" + std::to_string(run));
    }
    EXPECT_EQ(ReadLines(file + ".1"), std::vector<std::string>{std::string(100, 'x')})
        << "the full file replaced the older one";
    auto lines = Events(file);
    ASSERT_EQ(lines.size(), 2u) << "a file below the limit is appended to";
    EXPECT_EQ(lines[0]["event"], "run0");
    EXPECT_EQ(lines[1]["event"], "run1");
}

TEST(Analytics, NamesAreValidated) {
    // A name has 1 to 40 characters and starts with an ASCII letter, with letters, digits or
    // underscores after it. Lengths 40 and 41 sit on either side of the limit.
    const std::pair<std::string, bool> cases[] = {
        {"song_start", true},
        {"a", true},
        {std::string(40, 'a'), true},
        {"AbleToContinue", true},
        {"", false},
        {"9lives", false},
        {"_x", false},
        {"song start", false},
        {"song-start", false},
        {"a.b", false},
        {std::string(41, 'a'), false},
        {"caf\xc3\xa9", false},
    };
    for (auto& [name, valid] : cases) EXPECT_EQ(IsValidName(name), valid) << name;

    TestFolder dir;
    Analytics a(Options(dir.path));
    a.SetAnalyticsCollectionEnabled(true);
    EXPECT_THROW(a.LogEvent("bad.name"), std::invalid_argument);
    // The event name is valid here; one bad parameter key is enough to refuse the whole event.
    EXPECT_THROW(a.LogEvent("ok", {Parameter::Text("bad key", "v")}), std::invalid_argument);
    EXPECT_THROW(a.SetUserProperty("", "v"), std::invalid_argument);
    EXPECT_TRUE(ReadLines(a.EventsFile()).empty()) << "a refused event leaves no line";
}

TEST(Analytics, BrokenTextIsStoredAsValidJson) {
    TestFolder dir;
    Analytics a(Options(dir.path));
    a.SetAnalyticsCollectionEnabled(true);
    // The bytes ff and fe never occur in valid UTF-8, and nlohmann's default dump throws on them,
    // so the client has to deal with them before or while writing.
    EXPECT_NO_THROW(
        a.LogEvent("song_start", {Parameter::Text("song_name", "bad \xff\xfe name \"quoted\"\nline")}));
    auto lines = ReadLines(a.EventsFile());
    ASSERT_EQ(lines.size(), 1u) << "a line break in a value stays inside its line";
    Json e = Json::parse(lines[0]);
    // Only the intact tail of the text is compared, which leaves open what stands in for the
    // broken bytes.
    EXPECT_NE(e["params"]["song_name"].get<std::string>().find("\"quoted\"\nline"), std::string::npos);
}

TEST(Analytics, AnEventThatCannotBeStoredThrows) {
    TestFolder dir;
    // The data folder is a regular file, so no events file can be opened beneath it. The
    // constructor must still succeed; the failure surfaces from LogEvent.
    std::string notAFolder = dir.File("plain-file");
    Analytics a(Options(notAFolder));
    a.SetAnalyticsCollectionEnabled(true);
    EXPECT_THROW(a.LogEvent("song_start"), std::runtime_error);
}

TEST(Analytics, AnInvalidCollectorAddressIsNotUsed) {
    TestFolder dir;
    const std::pair<std::string, bool> cases[] = {{"", false},
                                                  {"ftp://host/x", false},
                                                  {"file:///etc/passwd", false},
                                                  {"not a url", false},
                                                  {"http://127.0.0.1:9/", true}};
    // A well-formed http address is enough for a collector to exist: the test starts no server for
    // it.
    for (auto& [url, used] : cases) {
        Analytics a(Options(dir.path, url));
        EXPECT_EQ(a.ActiveCollector() != nullptr, used) << url;
    }
}
