// The collector: lines reach a real HTTP server on 127.0.0.1 in order, once each, across failures,
// and stopping stays short even when the server stalls, keeping what it could not send.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <sstream>

#include "TestFolder.h"
#include "analytics/Analytics.h"
#include "analytics/Collector.h"

using namespace sdk::analytics;
using namespace std::chrono_literals;

namespace {

// A collector endpoint that answers `failFirst` requests with 500, then accepts.
class FakeCollector {
public:
    // The handler runs on the server's own threads, so what it shares with the test is touched
    // only under mutex_. The port is bound before the listening thread starts, so Url() is usable
    // as soon as the constructor returns, and a system-chosen port avoids clashes between servers.
    explicit FakeCollector(int failFirst = 0) : failFirst_(failFirst) {
        server_.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            ++requests_;
            contentType_ = req.get_header_value("Content-Type");
            // A refused request is counted but its lines are not stored, so a retry shows up in
            // Requests() and never as a duplicate in Lines().
            if (failFirst_ > 0) {
                --failFirst_;
                res.status = 500;
                return;
            }
            std::istringstream body(req.body);
            // getline drops the line break and yields no extra entry for a trailing one, so the
            // stored strings compare directly with the enqueued ones.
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
    // stop() makes the listening call return, which lets join() finish. The join must come before
    // the members go, because handlers use them and destroying a joinable std::thread terminates
    // the program.
    ~FakeCollector() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }
    // Waits (bounded, for safety only) until `count` lines have arrived; returns them.
    std::vector<std::string> WaitForLines(std::size_t count) {
        std::unique_lock lock(mutex_);
        // After a time-out the lines that did arrive are still returned, so a shortfall appears as
        // a failed comparison instead of a hang. More than `count` lines may come back.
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

// Retry waits of 5 to 20 ms keep the failure tests quick, while 2 s leaves the last flush ample
// time against a local server.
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
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!pred() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    // The condition is evaluated once more after the loop, so one that turns true right at the
    // deadline still counts. It must therefore bear repeated calls.
    return pred();
}

// A collector that takes each request and then never finishes answering it: it stalls before the
// headers, or drips a body one byte every 100 ms. It lets go when it is destroyed.
class BadCollector {
public:
    // Drip defeats a time-out that measures only silence, since a byte arrives every 100 ms; only
    // a limit on the whole stop ends it. Stall covers the case where nothing arrives.
    enum class Kind { Stall, Drip };
    explicit BadCollector(Kind kind) {
        server_.Post("/collect", [this, kind](const httplib::Request&, httplib::Response& res) {
            {
                // The lock ends with this block because the Stall branch locks the same
                // non-recursive mutex again.
                std::lock_guard lock(mutex_);
                ++requests_;
            }
            changed_.notify_all();
            if (kind == Kind::Stall) {
                std::unique_lock lock(mutex_);
                // Waiting releases the mutex, so WaitForARequest and the destructor can take it
                // while the request hangs.
                changed_.wait_for(lock, 30s, [&] { return released_; });
                res.status = 204;
                return;
            }
            res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
                std::unique_lock lock(mutex_);
                // True means the destructor has released the handler, and the body is finished.
                // After 100 ms without release one more byte goes out, and a failed write is
                // passed back to end the response.
                if (changed_.wait_for(lock, 100ms, [&] { return released_; })) {
                    sink.done();
                    return true;
                }
                return sink.write("x", 1);
            });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    // The release must come before stop() and join(), or the join would wait for the stalled
    // handler, up to 30 s. Setting the flag under the lock keeps a handler from missing it between
    // its check and its wait.
    ~BadCollector() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }
    // Waits (bounded, for safety only) until a request is under way.
    bool WaitForARequest() {
        // requests_ only grows, so a request that came in before this call satisfies the wait at
        // once.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return requests_ > 0; });
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    int requests_ = 0;
    bool released_ = false;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

// Numbered(2) gives {"seq":0} and {"seq":1}. As no two lines are equal, a lost, repeated or
// swapped line breaks a comparison with the list.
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
    // The server stores the lines before its answer reaches the client, so the client's counters
    // can lag behind WaitForLines and have to be waited for.
    EXPECT_TRUE(Eventually([&] { return c.Sent() == sent.size() && c.Queued() == 0; }));
    EXPECT_EQ(server.ContentType(), "application/x-ndjson");
}

TEST(Collector, AFailedBatchIsRetriedAndArrivesOnce) {
    FakeCollector server(/*failFirst=*/3);
    auto sent = Numbered(5);
    Collector c(Fast(server.Url()));
    for (auto& l : sent) c.Enqueue(l);
    EXPECT_EQ(server.WaitForLines(sent.size()), sent);
    // Lines and requests are counted only once the queue is empty, so that a late repeat of the
    // batch would be seen.
    EXPECT_TRUE(Eventually([&] { return c.Queued() == 0; }));
    EXPECT_EQ(server.Lines(), sent) << "no line twice";
    EXPECT_EQ(server.Requests(), 4) << "three refused, one accepted";
}

TEST(Collector, StoppingSendsWhatIsStillQueued) {
    FakeCollector server;
    auto sent = Numbered(30);
    {
        // Nothing waits before the scope ends, and Lines() below does not wait either, so the
        // destructor must finish delivery before it returns.
        Collector c(Fast(server.Url()));
        for (auto& l : sent) c.Enqueue(l);
    }
    EXPECT_EQ(server.Lines(), sent) << "the destructor's last attempt delivered everything";
}

TEST(Collector, AnUnreachableCollectorKeepsOnlyTheNewestLines) {
    std::string url;
    {
        // This server lives just long enough to obtain a local port, which is closed again when
        // the block ends.
        FakeCollector gone;
        url = gone.Url();
    }  // nothing listens there any more
    CollectorOptions o = Fast(url);
    o.maxQueued = 3;
    o.finalFlushTimeout = 200ms;
    Collector c(o);
    // Five lines into a queue of three push out two: Dropped 2, Queued 3, Sent 0. A line whose
    // sending is being tried must still count as queued for this to hold.
    for (auto& l : Numbered(5)) c.Enqueue(l);
    EXPECT_EQ(c.Dropped(), 2u);
    EXPECT_EQ(c.Queued(), 3u);
    EXPECT_EQ(c.Sent(), 0u);
}

// The collector's default request time-out is 10 s; stopping must not wait for it. A generous
// bound (the limit is 2 s) tells a bounded stop from one that waits for the request to time out.
TEST(Collector, StoppingIsBoundedWhenTheCollectorStallsAndTheRestIsSentNextTime) {
    for (const auto kind : {BadCollector::Kind::Stall, BadCollector::Kind::Drip}) {
        const char* name = kind == BadCollector::Kind::Stall ? "stall" : "drip";
        TestFolder dir;
        const std::string unsent = dir.path + "/unsent.jsonl";
        const auto lines = Numbered(5);
        {
            BadCollector bad(kind);
            // These are the default options, not Fast(), so the stop is measured against the
            // default time limits.
            CollectorOptions o;
            o.url = bad.Url();
            o.unsentFile = unsent;
            auto c = std::make_unique<Collector>(o);
            for (const auto& l : lines) c->Enqueue(l);
            // Without a request under way the stop below would only measure an idle collector.
            ASSERT_TRUE(bad.WaitForARequest()) << name;
            const auto start = std::chrono::steady_clock::now();
            // Resetting the pointer runs the destructor while the bad server is still alive and
            // holding the request.
            c.reset();
            EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << name;
        }
        // An answer that never completes confirms nothing, so the lines of the interrupted request
        // are kept as well.
        EXPECT_EQ(Joined(ReadLines(unsent)), Joined(lines))
            << name << ": every unsent line is kept, in order";

        FakeCollector good;
        CollectorOptions o = Fast(good.Url());
        o.unsentFile = unsent;
        Collector next(o);
        next.Enqueue("{\"seq\":5}");
        auto all = lines;
        all.push_back("{\"seq\":5}");
        EXPECT_EQ(good.WaitForLines(all.size()), all) << name << ": the kept lines go first, once";
        EXPECT_TRUE(Eventually([&] { return !std::filesystem::exists(unsent); }))
            << name << ": once sent, they are not kept for another start";
    }
}

TEST(Collector, StoppingWithEverythingSentLeavesNoUnsentFile) {
    TestFolder dir;
    // The seeded line stands for one left by an earlier run, so the collector has both a kept and
    // a new line to deliver.
    const std::string unsent = dir.File("unsent.jsonl", "{\"seq\":0}\n");
    FakeCollector server;
    CollectorOptions o = Fast(server.Url());
    o.unsentFile = unsent;
    {
        Collector c(o);
        c.Enqueue("{\"seq\":1}");
    }
    EXPECT_EQ(server.Lines(), (std::vector<std::string>{"{\"seq\":0}", "{\"seq\":1}"}));
    // The file is checked without waiting, so it must be gone by the time the destructor returns.
    EXPECT_FALSE(std::filesystem::exists(unsent));
}

// The game's exit: the analytics client is destroyed while its collector stalls. Every event is in
// the events file at once, the exit is short, and the next start forwards what was not sent.
TEST(Collector, AnExitDuringAStallLosesNoEvent) {
    TestFolder dir;
    AnalyticsOptions options;
    options.dataFolder = dir.path;
    std::string eventsFile;
    {
        BadCollector bad(BadCollector::Kind::Stall);
        options.collectorUrl = bad.Url();
        auto a = std::make_unique<Analytics>(options);
        a->SetAnalyticsCollectionEnabled(true);
        a->LogEvent("song_start");
        a->LogEvent("song_end");
        // The path is copied now because the client no longer exists when the file is read.
        eventsFile = a->EventsFile();
        ASSERT_TRUE(bad.WaitForARequest());
        const auto start = std::chrono::steady_clock::now();
        a.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }
    const auto written = ReadLines(eventsFile);
    ASSERT_EQ(written.size(), 2u);

    FakeCollector good;
    options.collectorUrl = good.Url();
    // The second client has the same data folder but another collector address, so the unsent
    // events must be found through the folder.
    Analytics next(options);
    next.SetAnalyticsCollectionEnabled(true);
    next.LogEvent("song_result");
    const auto received = good.WaitForLines(3);
    ASSERT_EQ(received.size(), 3u);
    // The forwarded text equals the line in the events file exactly, with its original seq and
    // time.
    EXPECT_EQ(received[0], written[0]);
    EXPECT_EQ(received[1], written[1]);
    EXPECT_NE(received[2].find("song_result"), std::string::npos);
}
