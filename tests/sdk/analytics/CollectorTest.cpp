// The collector: lines reach a real HTTP server on 127.0.0.1 in order, once each, across failures.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <sstream>

#include "analytics/Collector.h"

using namespace sdk::analytics;
using namespace std::chrono_literals;

namespace {

// A collector endpoint that answers `failFirst` requests with 500, then accepts.
class FakeCollector {
public:
    explicit FakeCollector(int failFirst = 0) : failFirst_(failFirst) {
        server_.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            ++requests_;
            contentType_ = req.get_header_value("Content-Type");
            if (failFirst_ > 0) {
                --failFirst_;
                res.status = 500;
                return;
            }
            std::istringstream body(req.body);
            for (std::string line; std::getline(body, line);) lines_.push_back(line);
            res.status = 204;
            changed_.notify_all();
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
    }
    ~FakeCollector() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }
    // Waits (bounded, for safety only) until `count` lines have arrived; returns them.
    std::vector<std::string> WaitForLines(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 20s, [&] { return lines_.size() >= count; });
        return lines_;
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    int Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::string ContentType() {
        std::lock_guard lock(mutex_);
        return contentType_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::string contentType_;
    int failFirst_ = 0;
    int requests_ = 0;
};

CollectorOptions Fast(std::string url) {
    CollectorOptions o;
    o.url = std::move(url);
    o.firstRetry = 5ms;
    o.maxRetry = 20ms;
    o.finalFlushTimeout = 2000ms;
    return o;
}

// Waits (bounded, for safety only) for a condition another thread makes true.
template <class Pred>
bool Eventually(Pred pred) {
    for (int i = 0; i < 20000 && !pred(); ++i) std::this_thread::sleep_for(1ms);
    return pred();
}

std::vector<std::string> Numbered(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("{\"seq\":" + std::to_string(i) + "}");
    return out;
}

}  // namespace

TEST(Collector, AcceptsOnlyWebAddresses) {
    const std::pair<const char*, bool> cases[] = {{"http://127.0.0.1:8080/collect", true},
                                                  {"https://collector.example/v1", true},
                                                  {"ftp://example/x", false},
                                                  {"file:///tmp/x", false},
                                                  {"127.0.0.1", false},
                                                  {"", false},
                                                  {"http://", false}};
    for (auto [url, ok] : cases) EXPECT_EQ(Collector::IsValidUrl(url), ok) << url;
}

TEST(Collector, LinesArriveInOrderAsNdjson) {
    FakeCollector server;
    auto sent = Numbered(250);  // more than one batch
    Collector c(Fast(server.Url()));
    for (auto& l : sent) c.Enqueue(l);
    EXPECT_EQ(server.WaitForLines(sent.size()), sent);
    EXPECT_TRUE(Eventually([&] { return c.Sent() == sent.size() && c.Queued() == 0; }));
    EXPECT_EQ(server.ContentType(), "application/x-ndjson");
}

TEST(Collector, AFailedBatchIsRetriedAndArrivesOnce) {
    FakeCollector server(/*failFirst=*/3);
    auto sent = Numbered(5);
    Collector c(Fast(server.Url()));
    for (auto& l : sent) c.Enqueue(l);
    EXPECT_EQ(server.WaitForLines(sent.size()), sent);
    EXPECT_TRUE(Eventually([&] { return c.Queued() == 0; }));
    EXPECT_EQ(server.Lines(), sent) << "no line twice";
    EXPECT_EQ(server.Requests(), 4) << "three refused, one accepted";
}

TEST(Collector, StoppingSendsWhatIsStillQueued) {
    FakeCollector server;
    auto sent = Numbered(30);
    {
        Collector c(Fast(server.Url()));
        for (auto& l : sent) c.Enqueue(l);
    }
    EXPECT_EQ(server.Lines(), sent) << "the destructor's last attempt delivered everything";
}

TEST(Collector, AnUnreachableCollectorKeepsOnlyTheNewestLines) {
    std::string url;
    {
        FakeCollector gone;
        url = gone.Url();
    }  // nothing listens there any more
    CollectorOptions o = Fast(url);
    o.maxQueued = 3;
    o.finalFlushTimeout = 200ms;
    Collector c(o);
    for (auto& l : Numbered(5)) c.Enqueue(l);
    EXPECT_EQ(c.Dropped(), 2u);
    EXPECT_EQ(c.Queued(), 3u);
    EXPECT_EQ(c.Sent(), 0u);
}
