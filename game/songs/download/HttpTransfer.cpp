/*
 * Downloads one address into a file with libcurl on a dedicated thread and reports back through a
 * queue guarded by a mutex. Run checks the addresses, probes the primary to choose between it and
 * the mirror, streams the body into a fresh part file, then judges the outcome, syncs and renames.
 * Drive runs both the probe and the download, so the two share the same cancel and inactivity
 * handling, and the curl callbacks feed it through a Sink. Run's last act is to post a Finished
 * event, which the owner collects with TakeEvents.
 */
#include "songs/download/HttpTransfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

namespace download {
namespace {

using Clock = std::chrono::steady_clock;
// How often the transfer thread looks at a cancel request and the inactivity clock.
constexpr auto kPoll = std::chrono::milliseconds(50);

// Transfer threads and callers on other threads can get here at the same time; call_once makes the
// later ones wait until libcurl is set up.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the curl callbacks of one request touch; all on the transfer thread.
struct Sink {
    CURL* easy = nullptr;
    std::FILE* file = nullptr;  // null: the body is not wanted
    std::uint64_t written = 0;
    std::uint64_t maxBytes = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    Clock::time_point lastActivity = Clock::now();
    // -1 matches no real percent, so a first value of 0 is reported too.
    int lastPercent = -1;
    std::function<void(int)> onPercent;
};

// Returning fewer bytes than were handed over makes curl abort the request; tooLarge and
// writeFailed record why, since curl's own code would be the same for both.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* s = static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    s->lastActivity = Clock::now();
    if (!s->file) return bytes;
    // Checked before writing: with a limit of 1000 and 900 written, a block of 200 is refused and
    // the file stays at 900.
    if (s->maxBytes > 0 && s->written + bytes > s->maxBytes) {
        s->tooLarge = true;
        return 0;
    }
    if (std::fwrite(data, 1, bytes, s->file) != bytes) {
        s->writeFailed = true;
        return 0;
    }
    s->written += bytes;
    curl_off_t total = -1;
    curl_easy_getinfo(s->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    // Without a Content-Length, total is not positive and no progress is posted. With 2048
    // expected, 512 written gives 51200 / 2048 = 25, and further blocks within the same percent
    // post nothing.
    if (total > 0 && s->onPercent) {
        const int percent = static_cast<int>(
            std::min<std::uint64_t>(100, s->written * 100 / static_cast<std::uint64_t>(total)));
        if (percent != s->lastPercent) {
            s->lastPercent = percent;
            s->onPercent(percent);
        }
    }
    return bytes;
}

// Headers count as activity, so a response that is still sending them is not taken for a silent
// one.
std::size_t OnHeader(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<Sink*>(user)->lastActivity = Clock::now();
    return size * count;
}

// curl keeps the address of sink, so the sink must stay in place until the request has been driven
// to its end.
void CommonOptions(CURL* easy, const std::string& url, Sink& sink, std::chrono::milliseconds connectTimeout) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Turns a status of 400 or above into an error code, so an error page is not saved as the
    // body.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // A redirect may not lead the game to a local file or another protocol.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Ravlune");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &sink);
    sink.easy = easy;
}

enum class Ended { Done, Cancelled, TimedOut };
struct Driven {
    Ended ended = Ended::Done;
    CURLcode code = CURLE_OK;
};

// Runs one request to its end, looking at the cancel flag and the inactivity clock every poll.
Driven Drive(CURL* easy, Sink& sink, const std::atomic<bool>& cancel, std::chrono::milliseconds inactivity) {
    Driven d;
    CURLM* multi = curl_multi_init();
    if (!multi) {
        d.code = CURLE_OUT_OF_MEMORY;
        return d;
    }
    curl_multi_add_handle(multi, easy);
    sink.lastActivity = Clock::now();
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        // Tested before the cancel flag, so a request that has just finished keeps its result.
        if (!running) break;
        if (cancel.load()) {
            d.ended = Ended::Cancelled;
            break;
        }
        if (Clock::now() - sink.lastActivity > inactivity) {
            d.ended = Ended::TimedOut;
            break;
        }
        // Returns early when a socket is ready, and otherwise after 50 ms, so a quiet connection
        // still gets its cancel flag and clock checked.
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(kPoll.count()), nullptr);
    }
    if (d.ended == Ended::Done) {
        // Stays in place if the loop broke on a multi error and no completion message exists;
        // otherwise the message's own result replaces it.
        d.code = CURLE_RECV_ERROR;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) d.code = msg->data.result;
    }
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    return d;
}

bool Probe(const std::string& url, std::chrono::milliseconds timeout, const std::atomic<bool>& cancel) {
    CURL* easy = curl_easy_init();
    if (!easy) return false;
    Sink sink;
    CommonOptions(easy, url, sink, timeout);
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    Driven d = Drive(easy, sink, cancel, timeout);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    return d.ended == Ended::Done && d.code == CURLE_OK && status >= 200 && status < 300;
}

// A new file at `path`, never an old one (nor whatever a leftover name points to).
std::FILE* CreateFresh(const std::string& path, std::string& error) {
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        // Read before close, which may change errno. A failed fdopen takes no ownership, so the
        // descriptor is closed here by hand.
        error = path + ": " + std::strerror(errno);
        ::close(fd);
    }
    return f;
}

}  // namespace

std::shared_ptr<HttpTransfer> HttpTransfer::Start(TransferRequest request) {
    std::shared_ptr<HttpTransfer> t(new HttpTransfer(std::move(request)));
    HttpTransfer* raw = t.get();
    // A raw pointer, since a shared_ptr held by the thread would keep the transfer alive from
    // within, and its last release could make the thread join itself. The destructor's join keeps
    // raw valid for as long as Run uses it.
    t->thread_ = std::thread([raw] { raw->Run(); });
    return t;
}

HttpTransfer::HttpTransfer(TransferRequest request) : request_(std::move(request)) {}

HttpTransfer::~HttpTransfer() {
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
}

void HttpTransfer::Cancel() { cancel_ = true; }

std::vector<TransferEvent> HttpTransfer::TakeEvents() {
    std::lock_guard lock(mutex_);
    std::vector<TransferEvent> out;
    // Swapping hands over the whole batch and empties the queue under one lock, so no event is
    // lost or seen twice.
    out.swap(events_);
    return out;
}

void HttpTransfer::Post(TransferEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

bool HttpTransfer::IsFetchableUrl(const std::string& url) {
    GlobalInit();
    bool ok = false;
    CURLU* u = curl_url();
    if (!u) return false;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            const std::string s = scheme ? scheme : "";
            ok = (s == "http" || s == "https") && host && *host;
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return ok;
}

std::string HttpTransfer::EscapeSegment(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a byte above 127 must give an index of 8 to 15 for its high
    // digit, not a negative one. A space (0x20) becomes %20, and a slash (0x2F) becomes %2F, which
    // keeps it from starting a new path segment.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string HttpTransfer::ChooseAddress(const std::string& primary, const std::string& mirror,
                                        std::chrono::milliseconds timeout) {
    GlobalInit();
    std::atomic<bool> never{false};
    return Probe(primary, timeout, never) ? primary : mirror;
}

void HttpTransfer::Run() {
    GlobalInit();
    TransferResult r;
    r.url = request_.primaryUrl;
    const auto started = Clock::now();
    // Copies r as it stands, so the fields it does not set, url and bytes, must be filled in
    // before the call.
    auto finish = [this, &r, started](TransferResult::Outcome outcome, std::string detail) {
        r.outcome = outcome;
        r.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        r.detail = std::move(detail);
        TransferEvent e;
        e.kind = TransferEvent::Kind::Finished;
        e.result = r;
        Post(std::move(e));
    };
    if (!IsFetchableUrl(request_.primaryUrl) ||
        (!request_.mirrorUrl.empty() && !IsFetchableUrl(request_.mirrorUrl)))
        return finish(TransferResult::Outcome::NotStarted, "not an http or https address: " + r.url);
    if (!request_.mirrorUrl.empty() && !Probe(request_.primaryUrl, request_.probeTimeout, cancel_))
        r.url = request_.mirrorUrl;
    // A cancel during the probe makes the probe fail and selects the mirror; this check stops the
    // download before it begins.
    if (cancel_) return finish(TransferResult::Outcome::Cancelled, "cancelled");

    const std::string part = request_.target + ".part";
    std::string error;
    std::FILE* file = CreateFresh(part, error);
    if (!file) return finish(TransferResult::Outcome::NotStarted, "cannot write " + error);
    CURL* easy = curl_easy_init();
    if (!easy) {
        std::fclose(file);
        ::unlink(part.c_str());
        return finish(TransferResult::Outcome::NotStarted, "the HTTP client could not start");
    }
    Sink sink;
    sink.file = file;
    sink.maxBytes = request_.maxBytes;
    sink.onPercent = [this](int percent) {
        TransferEvent e;
        e.percent = percent;
        Post(std::move(e));
    };
    CommonOptions(easy, r.url, sink, request_.inactivity);
    // Lets curl refuse at once a body whose declared length is too large; OnBody catches the ones
    // that declare none.
    if (request_.maxBytes > 0)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request_.maxBytes));
    Driven d = Drive(easy, sink, cancel_, request_.inactivity);
    long status = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    curl_easy_cleanup(easy);

    TransferResult::Outcome outcome = TransferResult::Outcome::Completed;
    std::string detail;
    // The order matters: an abort from OnBody reaches d.code as a plain write error, so the sink's
    // flags are looked at first to give the real cause.
    if (d.ended == Ended::Cancelled) {
        outcome = TransferResult::Outcome::Cancelled;
        detail = "cancelled";
    } else if (d.ended == Ended::TimedOut) {
        outcome = TransferResult::Outcome::TimedOut;
        detail = "nothing received for " + std::to_string(request_.inactivity.count()) + " ms";
    } else if (sink.tooLarge || d.code == CURLE_FILESIZE_EXCEEDED) {
        outcome = TransferResult::Outcome::Failed;
        detail = "larger than " + std::to_string(request_.maxBytes) + " bytes";
    } else if (sink.writeFailed) {
        outcome = TransferResult::Outcome::Failed;
        detail = "cannot write " + part;
    } else if (d.code != CURLE_OK) {
        outcome = TransferResult::Outcome::Failed;
        detail = curl_easy_strerror(d.code);
        if (status >= 400) detail += " (HTTP " + std::to_string(status) + ")";
    } else if (status != 200) {
        // Other 2xx answers, such as 204 or 206, pass FAILONERROR but do not stand for the whole
        // file.
        outcome = TransferResult::Outcome::Failed;
        detail = "HTTP " + std::to_string(status);
    } else if (length >= 0 && sink.written != static_cast<std::uint64_t>(length)) {
        outcome = TransferResult::Outcome::Failed;
        detail = std::to_string(sink.written) + " of " + std::to_string(length) + " bytes arrived";
    }
    // The bytes reach the disk before the name does, so the final name never holds less than a
    // whole file, even after a power cut.
    bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // fclose comes first in the expression, so the file is closed even when the flush failed.
    flushed = std::fclose(file) == 0 && flushed;
    if (outcome == TransferResult::Outcome::Completed && !flushed) {
        outcome = TransferResult::Outcome::Failed;
        detail = "cannot write " + part;
    }
    // The part file sits beside the target, so the rename stays within one directory and replaces
    // an existing target in one step.
    if (outcome == TransferResult::Outcome::Completed &&
        std::rename(part.c_str(), request_.target.c_str()) != 0) {
        outcome = TransferResult::Outcome::Failed;
        detail = "cannot rename " + part + ": " + std::strerror(errno);
    }
    if (outcome != TransferResult::Outcome::Completed) ::unlink(part.c_str());
    r.bytes = sink.written;
    finish(outcome, detail);
}

}  // namespace download
