// Forwards event lines to an HTTP collector: batches of JSON lines POSTed as
// application/x-ndjson from a worker thread. A failed batch is kept and retried with a growing
// pause; beyond `maxQueued` lines the oldest are dropped (the file in the data folder keeps them).
// Stopping is bounded: what cannot be sent within `finalFlushTimeout` — even to a collector that
// stalls or answers a byte at a time — is written to `unsentFile` and sent first by the next
// collector that uses the same file.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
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
    // How long stopping may take in all: the request under way and what is still queued.
    std::chrono::milliseconds finalFlushTimeout{2000};
    std::string unsentFile;  // empty: lines unsent at the end are only in the events file
};

// The largest file of unsent lines read back at start; the queue holds far less.
inline constexpr std::uint64_t kMaxUnsentFileBytes = 16u << 20;

class Collector {
public:
    explicit Collector(CollectorOptions options);
    // Sends what it can of the queue within `finalFlushTimeout`, then keeps the rest in `unsentFile`.
    ~Collector();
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
    using Clock = std::chrono::steady_clock;

    void Run();
    // False when the collector refused the batch, or when it did not answer by `until` or by the
    // stop deadline, whichever comes first.
    bool Post(const std::string& body, Clock::time_point until) const;
    bool PastStopDeadline() const;
    void LoadUnsent();
    void SaveUnsent();

    CollectorOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::size_t sent_ = 0, dropped_ = 0;
    std::size_t unsentLeft_ = 0;  // lines at the queue's front that came from `unsentFile`
    bool stopping_ = false;
    // Clock ticks of the stop deadline; read by the worker while it waits on a request.
    std::atomic<Clock::rep> stopDeadline_{Clock::time_point::max().time_since_epoch().count()};
    std::thread worker_;
};

}  // namespace sdk::analytics
