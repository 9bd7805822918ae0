#include "analytics/Collector.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace sdk::analytics {

namespace {

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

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
    worker_ = std::thread([this] { Run(); });
}

Collector::~Collector() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void Collector::Enqueue(std::string line) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(line));
        while (queue_.size() > options_.maxQueued) {
            queue_.pop_front();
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
        if (queue_.empty()) return;  // stopping with nothing left
        const bool last = stopping_;
        const std::size_t count = std::min(queue_.size(), options_.batchSize);
        std::string body = Join(queue_, count);
        const std::size_t droppedBefore = dropped_;
        lock.unlock();
        const bool ok = Post(body, last ? options_.finalFlushTimeout : options_.requestTimeout);
        lock.lock();
        if (ok) {
            // Lines dropped meanwhile were the oldest, so part of this batch may be gone already.
            const std::size_t droppedMeanwhile = std::min(count, dropped_ - droppedBefore);
            const std::size_t stillThere = std::min(count - droppedMeanwhile, queue_.size());
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(stillThere));
            sent_ += count;
            pause = options_.firstRetry;
            continue;
        }
        if (last) return;  // the file in the data folder keeps what could not be sent
        wake_.wait_for(lock, pause, [&] { return stopping_; });
        pause = std::min(pause * 2, options_.maxRetry);
    }
}

bool Collector::Post(const std::string& body, std::chrono::milliseconds timeout) const {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-ndjson");
    curl_easy_setopt(curl, CURLOPT_URL, options_.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min<long long>(timeout.count(), 5000)));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK && status >= 200 && status < 300;
}

}  // namespace sdk::analytics
