/*
 * Sends queued JSON lines to an HTTP address from one worker thread. Enqueue adds lines at the
 * back; Run copies a batch from the front, posts it with the mutex released, and erases it only
 * once it is accepted. The mutex guards the queue, the counters and the stop flag, while the stop
 * deadline is atomic because Post reads it without the lock. Loading unsent lines happens before
 * the worker starts and saving them after it is joined, so neither locks.
 */
#include "analytics/Collector.h"

#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace sdk::analytics {

namespace {

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Claims every byte as handled: a smaller return value would make curl abort the transfer, and
// without a callback curl prints the response to stdout.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// A stalled request is checked this often against its deadlines.
constexpr auto kPollSlice = std::chrono::milliseconds(50);

std::string Join(const std::deque<std::string>& lines, std::size_t count) {
    std::string body;
    for (std::size_t i = 0; i < count; ++i) {
        body += lines[i];
        body += '\n';
    }
    return body;
}

}  // namespace

bool Collector::IsValidUrl(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return false;
    bool ok = false;
    // With no flags set, curl refuses an address that has no scheme, so "example.com" fails here,
    // while an ftp address parses and is turned down by the scheme test below.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            std::string s = scheme;
            ok = (s == "http" || s == "https") && host && *host;
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return ok;
}

Collector::Collector(CollectorOptions options) : options_(std::move(options)) {
    InitCurlOnce();
    LoadUnsent();
    worker_ = std::thread([this] { Run(); });
}

Collector::~Collector() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Set under the same lock as the flag, so a worker that sees stopping_ also sees the real
        // deadline and not the initial maximum.
        stopDeadline_ = (Clock::now() + options_.finalFlushTimeout).time_since_epoch().count();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    SaveUnsent();
}

bool Collector::PastStopDeadline() const {
    return Clock::now().time_since_epoch().count() >= stopDeadline_.load();
}

void Collector::LoadUnsent() {
    if (options_.unsentFile.empty()) return;
    std::string error;
    engine::FileCheck why = engine::FileCheck::Ok;
    const std::optional<std::string> text =
        engine::ReadRegularFile(options_.unsentFile, kMaxUnsentFileBytes, &error, &why);
    if (!text) {
        if (why != engine::FileCheck::Missing)
            engine::log::Warning("[analytics] unsent lines dropped: " + error);
        return;
    }
    std::string_view rest(*text);
    while (!rest.empty()) {
        // A last line without a line break ends at the end of the text, and empty lines are
        // skipped: "a\n\nb" gives "a" and "b".
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        if (end > 0) queue_.emplace_back(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    while (queue_.size() > options_.maxQueued) {
        queue_.pop_front();
        ++dropped_;
    }
    unsentLeft_ = queue_.size();
}

void Collector::SaveUnsent() {
    if (options_.unsentFile.empty()) return;
    std::error_code ec;
    // Nothing is left to send, so a file from an earlier run must go too, or its lines would be
    // sent again.
    if (queue_.empty()) {
        std::filesystem::remove(options_.unsentFile, ec);
        return;
    }
    std::string error;
    if (!engine::WriteFileAtomically(options_.unsentFile, Join(queue_, queue_.size()), &error, false))
        engine::log::Warning("[analytics] " + std::to_string(queue_.size()) + " unsent lines lost: " + error);
}

void Collector::Enqueue(std::string line) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(line));
        while (queue_.size() > options_.maxQueued) {
            queue_.pop_front();
            if (unsentLeft_ > 0) --unsentLeft_;  // the oldest are the kept ones
            ++dropped_;
        }
    }
    wake_.notify_one();
}

std::size_t Collector::Sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}
std::size_t Collector::Dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}
std::size_t Collector::Queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void Collector::Run() {
    auto pause = options_.firstRetry;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;                   // stopping with nothing left
        if (stopping_ && PastStopDeadline()) return;  // the rest is kept for the next start
        const std::size_t count = std::min(queue_.size(), options_.batchSize);
        std::string body = Join(queue_, count);
        // The counter only grows, so its difference after the request tells how many lines Enqueue
        // pushed out of the front while the lock was released.
        const std::size_t droppedBefore = dropped_;
        lock.unlock();
        const bool ok = Post(body, Clock::now() + options_.requestTimeout);
        lock.lock();
        if (ok) {
            // Lines dropped meanwhile were the oldest, so part of this batch may be gone already.
            const std::size_t droppedMeanwhile = std::min(count, dropped_ - droppedBefore);
            // With a batch of 100 and 30 lines dropped meanwhile, 70 are erased. With 250 dropped,
            // the whole batch is already gone and nothing is erased, which protects newer lines
            // that were not in the request.
            const std::size_t stillThere = std::min(count - droppedMeanwhile, queue_.size());
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(stillThere));
            sent_ += count;
            if (unsentLeft_ > 0) {
                // Kept lines sit at the front, so they leave first: with 150 of them and batches
                // of 100, the count goes to 50, then to 0, and the file is removed.
                unsentLeft_ -= std::min(unsentLeft_, stillThere);
                // every line kept from the last run has arrived: the file must not send them twice
                if (unsentLeft_ == 0 && !options_.unsentFile.empty()) {
                    std::error_code ec;
                    std::filesystem::remove(options_.unsentFile, ec);
                }
            }
            pause = options_.firstRetry;
            continue;
        }
        if (stopping_) return;  // no time for retries; the rest is kept for the next start
        // Waits for the stop flag alone, so newly queued lines do not cut the pause short, but
        // stopping does. The loop then makes one more attempt if the deadline allows.
        wake_.wait_for(lock, pause, [&] { return stopping_; });
        // With the default options the pauses run 1, 2, 4, 8, 16, 32 and then 60 seconds; a
        // success resets them.
        pause = std::min(pause * 2, options_.maxRetry);
    }
}

bool Collector::Post(const std::string& body, Clock::time_point until) const {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    CURLM* multi = curl_multi_init();
    if (!multi) {
        curl_easy_cleanup(curl);
        return false;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-ndjson");
    curl_easy_setopt(curl, CURLOPT_URL, options_.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed, so its 3xx status counts as a failure and the batch stays
    // queued.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for timeouts, which is not workable off the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // curl keeps this pointer without copying, so body must outlive the transfer; it does, as Post
    // returns only after cleanup.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    // At least 1, because curl reads 0 as no time limit at all.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, timeout)));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::clamp<long long>(timeout, 1, 5000)));
    curl_multi_add_handle(multi, curl);
    // Driven here rather than by curl_easy_perform so that a request under way when the collector
    // stops ends at the stop deadline, not at its own timeout: a stalled or dripping collector must
    // not hold up the game's exit.
    CURLcode rc = CURLE_OPERATION_TIMEDOUT;
    int running = 1;
    while (true) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE) rc = msg->data.result;
            break;
        }
        const auto now = Clock::now();
        // Leaves rc at its timed-out value, so Post reports failure and the batch is kept.
        if (now >= until || PastStopDeadline()) break;
        const auto wait = std::min<Clock::duration>(kPollSlice, until - now);
        // The cast rounds down, so 0.4 ms would become 0 and the loop would spin; the added 1
        // makes every poll wait.
        curl_multi_poll(
            multi, nullptr, 0,
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()) + 1,
            nullptr);
    }
    long status = 0;
    if (rc == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK && status >= 200 && status < 300;
}

}  // namespace sdk::analytics
