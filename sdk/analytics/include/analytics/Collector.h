// Forwards event lines to an HTTP collector: batches of JSON lines POSTed as
// application/x-ndjson from a worker thread. A failed batch is kept and retried with a growing
// pause; beyond `maxQueued` lines the oldest are dropped (the file in the data folder keeps them).
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace sdk::analytics {

struct CollectorOptions {
    std::string url;                             // http:// or https:// only
    std::size_t batchSize = 100;                 // lines per request
    std::size_t maxQueued = 10000;               // lines kept while the collector is unreachable
    std::chrono::milliseconds firstRetry{1000};  // pause after the first failure, doubled up to maxRetry
    std::chrono::milliseconds maxRetry{60000};
    std::chrono::milliseconds requestTimeout{10000};
    std::chrono::milliseconds finalFlushTimeout{2000};  // the last attempt when the collector stops
};

class Collector {
public:
    explicit Collector(CollectorOptions options);
    ~Collector();  // one last attempt at what is queued, then stops the worker
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    // Any thread. `line` is one JSON document without a line break.
    void Enqueue(std::string line);

    std::size_t Sent() const;     // lines the collector accepted
    std::size_t Dropped() const;  // lines dropped because the queue was full
    std::size_t Queued() const;

    // True for an http:// or https:// address with a host.
    static bool IsValidUrl(const std::string& url);

private:
    void Run();
    bool Post(const std::string& body, std::chrono::milliseconds timeout) const;

    CollectorOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::size_t sent_ = 0, dropped_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace sdk::analytics
