#pragma once
// One HTTP download into a file, run on a thread of its own. The main thread starts it, may cancel
// it, and collects what happened (whole-percent progress, then one result) by polling; nothing the
// transfer does reaches the game except through those events.
//
// The body is written to `<target>.part` and renamed to `target` only once it is complete and as
// long as its Content-Length says, so an interrupted transfer (error, cancel, crash, kill) never
// leaves a file under the final name. A transfer that receives nothing for the inactivity time,
// from its very start on, ends as timed out.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace download {

struct TransferResult {
    enum class Outcome {
        Completed,
        Failed,     // an HTTP or network error, a short body, a body over the size limit
        Cancelled,  // Cancel() was called
        TimedOut,   // nothing arrived for the inactivity time
        NotStarted  // the address or the local file could not be used
    };
    Outcome outcome = Outcome::Failed;
    std::string url;          // the address that was downloaded (the mirror when the probe chose it)
    std::string detail;       // why it failed, for the log
    std::uint64_t bytes = 0;  // body bytes received
    std::chrono::milliseconds elapsed{0};  // from the start, probe included
};

struct TransferRequest {
    std::string primaryUrl;
    // Tried instead of the primary when a light probe (HEAD) of the primary fails; empty: no probe.
    std::string mirrorUrl;
    std::string target;  // final path of the file
    std::uint64_t maxBytes = 0;
    std::chrono::milliseconds inactivity{10000};
    std::chrono::milliseconds probeTimeout{3000};
};

struct TransferEvent {
    enum class Kind { Progress, Finished };
    Kind kind = Kind::Progress;
    int percent = 0;  // Progress: 0..100 of the body
    TransferResult result;
};

class HttpTransfer {
public:
    static std::shared_ptr<HttpTransfer> Start(TransferRequest request);
    // Cancels and waits for the thread (at most a poll interval).
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Any thread. The transfer ends as Cancelled unless it has already completed.
    void Cancel();
    // The events since the last call, in order; the last one of a transfer is Finished.
    std::vector<TransferEvent> TakeEvents();
    const TransferRequest& Request() const { return request_; }

    // The address the probe picks: the primary when a HEAD of it succeeds within `timeout`, else
    // the mirror. Blocks the caller for at most `timeout`.
    static std::string ChooseAddress(const std::string& primary, const std::string& mirror,
                                     std::chrono::milliseconds timeout);
    // Only http and https addresses are fetched.
    static bool IsFetchableUrl(const std::string& url);
    // `text` escaped for use as one segment of a URL path.
    static std::string EscapeSegment(const std::string& text);

private:
    explicit HttpTransfer(TransferRequest request);
    void Run();
    void Post(TransferEvent event);

    TransferRequest request_;
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    std::vector<TransferEvent> events_;
    std::thread thread_;
};

}  // namespace download
