// With a collector address set, the game's events also reach a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <sstream>

#include "AnalyticsTestSupport.h"
#include "engine/core/Settings.h"
#include "services/analytics/FirebaseManager.h"
#include "services/analytics/SongContext.h"

using namespace analytics_test;
using Lumetra::Quillon::Core::FirebaseAnalyticsService;
using Talmer::Services::FirebaseManager;
using Talmer::Services::SongContext;

// Runs an HTTP server on its own thread and lets the analytics service post its lines there. The
// address must be in the settings before EnabledAnalytics switches the service on; then one song
// event is logged and the test waits for three lines. The server's handler and the test share the
// received list under one mutex.
TEST(CollectorForwarding, SongEventsReachTheCollector) {
    httplib::Server server;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Json> received;
    server.Post("/events", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        // One request may carry several JSON lines, so lines are counted, not requests.
        std::istringstream body(req.body);
        for (std::string line; std::getline(body, line);) received.push_back(Json::parse(line));
        res.status = 204;
        arrived.notify_all();
    });
    // The system picks a free port, which must be known before the address is stored.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    // Destroying a joinable std::thread ends the process, so the thread is stopped and joined
    // before FAIL returns.
    if (!engine::testkit::WaitFor([&] { return server.is_running(); })) {
        server.stop();
        serving.join();
        FAIL() << "the collector did not start";
    }

    {
        engine::testkit::Harness h(Options());
        ContainerReset reset;
        engine::Settings::SetString(FirebaseAnalyticsService::kCollectorUrlSetting,
                                    "http://127.0.0.1:" + std::to_string(port) + "/events");
        EnabledAnalytics(h);
        FirebaseManager::LogEvent_SongStart(SongContext::ForOwnSong(3), FirebaseManager::ItemSource::Others);
        // Declared last in the block, the lock is released before the harness is torn down, so a
        // handler still waiting for the mutex can finish.
        std::unique_lock lock(mutex);
        // The wait is bounded: after 20 seconds the test goes on and the size check reports the
        // shortfall.
        arrived.wait_for(lock, std::chrono::seconds(20), [&] { return received.size() >= 3; });
    }
    server.stop();
    serving.join();

    ASSERT_EQ(received.size(), 3u) << "the same lines as the file, each once";
    EXPECT_EQ(received[0]["event"], "fb_analytics_initialize");
    EXPECT_EQ(received[1]["user_property"], "lum_open_session");
    EXPECT_EQ(received[2]["event"], "song_start");
    EXPECT_EQ(received[2]["params"]["level"], "4a");
}
