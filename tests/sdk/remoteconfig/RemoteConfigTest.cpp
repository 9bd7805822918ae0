// The remote-configuration client: defaults, fetching from a file and from an address on this
// machine, activation, the cache expiry, failures, and activated values kept over a restart.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "engine/testing/Harness.h"
#include "remoteconfig/RemoteConfig.h"

using namespace sdk::remoteconfig;

namespace {

// Owns a fresh temporary directory for one test. The tests declare it before any RemoteConfig, so
// the client is destroyed first and the directory is removed last. The error_code overload keeps a
// failed removal from throwing out of the destructor.
struct Folder {
    std::string path = engine::testkit::MakeTempDir("ravlune-remoteconfig");
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed to code that reads the file.
        std::ofstream(path + "/" + name) << text;
        return path + "/" + name;
    }
};

// Fetches and waits (wall clock) for the worker's answer.
TaskStatus FetchAndWait(RemoteConfig& config, double expiryHours = 0) {
    // The promise turns the callback, which runs on the worker, into a result this thread can
    // block on.
    std::promise<TaskStatus> done;
    auto result = done.get_future();
    config.Fetch(expiryHours, [&](TaskStatus s) { done.set_value(s); });
    // The wait is bounded, so a callback that never comes fails the test instead of hanging it.
    // Cancelled is returned because no test here expects that status, so the caller's own check
    // fails too.
    if (result.wait_for(engine::testkit::kWorkerDeadline) != std::future_status::ready) {
        ADD_FAILURE() << "the fetch did not finish";
        return TaskStatus::Cancelled;
    }
    return result.get();
}

// A configuration server on 127.0.0.1 with a fixed answer per path.
class ConfigServer {
public:
    ConfigServer() {
        server_.Get("/config.json", [this](const httplib::Request&, httplib::Response& res) {
            // Counted in the handler, on a server thread, while the test reads it, hence the
            // atomic. A test can thereby tell a real request from an answer given without asking
            // the source.
            ++requests;
            res.set_content(R"({"speed": 3, "title": "Summer", "beta": true})", "application/json");
        });
        server_.Get("/big.json", [](const httplib::Request&, httplib::Response& res) {
            // The body is 7 + 4096 + 2 = 4105 bytes of valid JSON, so with a limit of 1024 bytes
            // only its size can be the reason for refusing it.
            res.set_content("{\"k\": \"" + std::string(4096, 'x') + "\"}", "application/json");
        });
        // Binding comes before the thread starts, so the port is known by the time Url() is
        // called. The constructor then waits until the server runs, so that the first fetch does
        // not race its start.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        engine::testkit::WaitFor([this] { return server_.is_running(); });
    }
    ~ConfigServer() {
        // Stopping first makes listen_after_bind() return. Joining before that would wait forever.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::atomic<int> requests{0};

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace

TEST(RemoteConfig, DefaultsAnswerUntilFetchedValuesAreActivated) {
    Folder folder;
    RemoteConfigOptions o;
    o.source = folder.Write("remote.json", R"({"speed": 3, "title": "Summer", "ratio": 0.75, "off": false})");
    RemoteConfig config(o);
    // "speed" is also in the remote file and "greeting" is not, so one key shows a default being
    // replaced and the other shows a default surviving activation.
    config.SetDefaults({{"speed", "1"}, {"greeting", "hello"}});

    EXPECT_EQ(config.GetValue("speed").LongValue(), 1);
    EXPECT_EQ(config.GetValue("speed").source, ValueSource::Default);
    // A key with neither a default nor a fetched value still gives a usable value: its source is
    // Static and its text is empty.
    EXPECT_EQ(config.GetValue("missing").source, ValueSource::Static);
    EXPECT_EQ(config.GetValue("missing").StringValue(), "");
    EXPECT_FALSE(config.Activate()) << "nothing was fetched yet";

    ASSERT_EQ(FetchAndWait(config), TaskStatus::Completed);
    EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(config.GetValue("speed").LongValue(), 1) << "fetched values wait for Activate";
    EXPECT_TRUE(config.Activate());
    EXPECT_FALSE(config.Activate()) << "the same values again are nothing new";

    EXPECT_EQ(config.GetValue("speed").LongValue(), 3);
    EXPECT_EQ(config.GetValue("speed").source, ValueSource::Remote);
    EXPECT_EQ(config.GetValue("title").StringValue(), "Summer");
    EXPECT_DOUBLE_EQ(config.GetValue("ratio").DoubleValue(), 0.75);
    EXPECT_TRUE(config.GetValue("off").IsBool());
    EXPECT_FALSE(config.GetValue("off").BooleanValue());
    EXPECT_EQ(config.GetValue("greeting").StringValue(), "hello") << "defaults stay for keys not fetched";
    // The keys are the union of defaults and active values in sorted order. "speed" is in both
    // sets and is listed once.
    EXPECT_EQ(config.GetKeys(), (std::vector<std::string>{"greeting", "off", "ratio", "speed", "title"}));
}

TEST(RemoteConfig, DefaultsFromAFile) {
    Folder folder;
    RemoteConfig config({});
    std::string error;
    ASSERT_TRUE(config.SetDefaultsFromFile(folder.Write("d.json", R"({"lives": 5, "name": "x"})"), &error))
        << error;
    EXPECT_EQ(config.GetValue("lives").LongValue(), 5);
    // An array is well-formed JSON but has no keys to take defaults from, so it is refused just
    // like a file that cannot be read.
    EXPECT_FALSE(config.SetDefaultsFromFile(folder.Write("bad.json", "[1, 2]"), &error));
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_FALSE(config.SetDefaultsFromFile(folder.path + "/none.json", &error));
    EXPECT_EQ(config.GetValue("lives").LongValue(), 5) << "a failed load keeps the defaults";
}

TEST(RemoteConfig, FetchesFromAnAddressOnThisMachine) {
    ConfigServer server;
    RemoteConfigOptions o;
    o.source = server.Url("/config.json");
    RemoteConfig config(o);
    ASSERT_EQ(FetchAndWait(config), TaskStatus::Completed) << config.Info().lastError;
    ASSERT_TRUE(config.Activate());
    EXPECT_EQ(config.GetValue("speed").LongValue(), 3);
    EXPECT_EQ(config.GetValue("title").StringValue(), "Summer");
    EXPECT_TRUE(config.GetValue("beta").BooleanValue());

    // Within the cache expiry the source is not asked again; developer mode always asks.
    ASSERT_EQ(FetchAndWait(config, 12), TaskStatus::Completed);
    // The fetch reports Completed, yet the count stays at 1: the fetch made moments ago is well
    // inside the 12 hours.
    EXPECT_EQ(server.requests.load(), 1);
    config.SetDeveloperMode(true);
    ASSERT_EQ(FetchAndWait(config, 12), TaskStatus::Completed);
    EXPECT_EQ(server.requests.load(), 2);
}

TEST(RemoteConfig, FailedFetchesSayWhyAndKeepTheActiveValues) {
    ConfigServer server;
    Folder folder;
    struct Case {
        const char* what;
        std::string source;
        // A fragment that lastError must contain, so the rest of the wording can change without
        // breaking the test.
        std::string inError;
    };
    const Case cases[] = {
        {"no source", "", "no source"},
        {"missing file", folder.path + "/none.json", "none.json"},
        {"a folder", folder.path, "not a regular file"},
        {"not JSON", folder.Write("bad.json", "speed = 3"), "JSON"},
        {"a JSON array", folder.Write("array.json", "[3]"), "JSON"},
        {"HTTP 404", server.Url("/nothing"), "404"},
        {"too large", server.Url("/big.json"), "larger"},
        {"another scheme", "file:///etc/passwd", "file:///etc/passwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own client, so no status, error or value carries over from the case
        // before.
        RemoteConfigOptions o;
        o.source = c.source;
        o.maxBytes = 1024;
        RemoteConfig config(o);
        config.SetDefaults({{"speed", "1"}});
        EXPECT_EQ(FetchAndWait(config), TaskStatus::Faulted);
        const ConfigInfo info = config.Info();
        EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_NE(info.lastError.find(c.inError), std::string::npos) << info.lastError;
        // A failed fetch leaves nothing to activate, so "speed" below still answers with its
        // default of 1.
        EXPECT_FALSE(config.Activate());
        EXPECT_EQ(config.GetValue("speed").LongValue(), 1);
    }
}

TEST(RemoteConfig, ActivatedValuesAreActiveAgainAfterARestart) {
    Folder folder;
    RemoteConfigOptions o;
    o.source = folder.Write("remote.json", R"({"speed": 4})");
    o.dataFolder = folder.path;
    {
        // The inner scope destroys the first client before the second is built, which stands for a
        // restart. What the second one knows can then only come from the data folder.
        RemoteConfig config(o);
        ASSERT_EQ(FetchAndWait(config), TaskStatus::Completed);
        ASSERT_TRUE(config.Activate());
    }
    // With the source cleared, and neither Fetch nor Activate called on the second client, the 4
    // must have been loaded by its constructor. Its source is still Remote, not Default.
    o.source.clear();
    RemoteConfig again(o);
    EXPECT_EQ(again.GetValue("speed").LongValue(), 4);
    EXPECT_EQ(again.GetValue("speed").source, ValueSource::Remote);
}
