#include "ContentServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <string>

#include "ByteRange.h"
#include "SafePath.h"
#include "WorkerPool.h"
#include "engine/core/Resources.h"

namespace contentserver {
namespace {

constexpr std::size_t kChunk = 16 * 1024;
constexpr auto kDripTick = std::chrono::milliseconds(100);

// Connections served at once. Each takes one thread only while it is being served, so this
// bounds a flood of clients, not the number of stalled ones a test may hold.
constexpr std::size_t kMaxWorkers = 512;
// A connection that sends no request, or stops reading, gives its thread back after these.
constexpr int kKeepAliveSeconds = 2;
constexpr auto kReadTimeout = std::chrono::seconds(5);
constexpr auto kWriteTimeout = std::chrono::seconds(5);
constexpr int kListenBacklog = 256;

std::shared_ptr<const std::string> ReadWhole(const std::filesystem::path& file) {
    // The served tree may hold anything: only a regular file of at most a song's size is read.
    auto data = engine::ReadRegularFile(file.string(), kMaxServedFileBytes);
    return data ? std::make_shared<const std::string>(std::move(*data)) : nullptr;
}

std::string ContentType(const std::filesystem::path& file) {
    return file.extension() == ".mp3" ? "audio/mpeg" : "application/octet-stream";
}

}  // namespace

ContentServer::ContentServer(std::filesystem::path root) : root_(std::move(root)) {}

ContentServer::~ContentServer() { Stop(); }

bool ContentServer::Start(int port, std::string& error) {
    if (server_) {
        error = "already started";
        return false;
    }
    std::error_code ec;
    const auto canonical = std::filesystem::canonical(root_, ec);
    if (ec || !std::filesystem::is_directory(canonical)) {
        error = "content folder not found: " + root_.string();
        return false;
    }
    root_ = canonical;
    stopping_ = false;
    server_ = std::make_unique<httplib::Server>();
    server_->set_keep_alive_max_count(100);
    // a thread per connection being served: stalled clients never starve the others
    server_->new_task_queue = [] { return new WorkerPool(kMaxWorkers); };
    server_->set_keep_alive_timeout(kKeepAliveSeconds);
    server_->set_read_timeout(kReadTimeout);
    server_->set_write_timeout(kWriteTimeout);
    // httplib's default also sets SO_REUSEPORT, which lets a second server share a busy port and
    // steal its requests; a test server must own its port.
    listenSocket_ = -1;
    server_->set_socket_options([this](int sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket_ = sock;
    });
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        // httplib would apply the ranges itself after this handler, unchecked against the file
        // (a range past the end becomes a 206 with a wrapped-around length). Serve answers them
        // and clears them so httplib sends the response as it is. The request object is httplib's
        // own non-const local; only the handler's view of it is const.
        auto& ranges = const_cast<httplib::Request&>(req).ranges;
        Serve(req.path, req.method == "HEAD", ranges, &res);
        ranges.clear();
    });
    const int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                                : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port);
        server_.reset();
        return false;
    }
    port_ = bound;
    // httplib listens with a backlog of 5: a burst of clients (a test opening dozens of
    // connections at once) overflows it, and each refused connection waits a second or more for
    // its retry. Listening again on the bound socket only raises the backlog.
    if (listenSocket_ >= 0) ::listen(listenSocket_, kListenBacklog);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is ignored until the loop runs, so Stop() must not come before it
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void ContentServer::Stop() {
    if (!server_) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string ContentServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void ContentServer::SetFault(const std::string& path, Fault fault) {
    std::lock_guard lock(mutex_);
    if (fault.kind == FaultKind::None)
        faults_.erase(path);
    else
        faults_[path] = fault;
}

void ContentServer::SetStallLimit(std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex_);
    stallLimit_ = limit;
}

std::chrono::milliseconds ContentServer::StallLimit() const {
    std::lock_guard lock(mutex_);
    return stallLimit_;
}

void ContentServer::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

int ContentServer::RequestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
}

Fault ContentServer::FaultFor(const std::string& path) const {
    auto it = faults_.find(path);
    if (it == faults_.end()) it = faults_.find("*");
    return it == faults_.end() ? Fault{} : it->second;
}

bool ContentServer::WaitOrStop(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, time, [this] { return stopping_.load(); });
}

void ContentServer::Serve(const std::string& path, bool head,
                          const std::vector<std::pair<ssize_t, ssize_t>>& ranges, void* response) {
    auto& res = *static_cast<httplib::Response*>(response);
    Fault fault;
    {
        std::lock_guard lock(mutex_);
        ++requests_[path];
        fault = FaultFor(path);
    }
    const auto file = ResolveContentPath(root_, path);
    if (!file || fault.kind == FaultKind::NotFound) {
        res.status = 404;
        res.set_content("Not Found", "text/plain");
        return;
    }
    if (fault.kind == FaultKind::ServerError) {
        res.status = 500;
        res.set_content("Internal Server Error", "text/plain");
        return;
    }
    auto data = ReadWhole(*file);
    if (!data) {
        res.status = 500;
        res.set_content("Internal Server Error", "text/plain");
        return;
    }
    const ByteRange range = ResolveByteRange(ranges, data->size());
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(data->size()));
        return;
    }
    res.status = 200;
    if (range.kind == ByteRange::Kind::Part) {
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(range.offset) + "-" +
                                            std::to_string(range.offset + range.length - 1) + "/" +
                                            std::to_string(data->size()));
    }
    if (range.length == 0) {
        // an empty file: a provider of no bytes would leave the answer without a Content-Length
        res.set_content(std::string(), ContentType(*file));
        return;
    }
    if (head) {
        // httplib sends no body for HEAD; the provider only declares the length
        res.set_content_provider(range.length, ContentType(*file),
                                 [](std::size_t, std::size_t, httplib::DataSink&) { return true; });
        return;
    }
    // httplib asks for body bytes from 0; `base` turns them into positions in the file, which is
    // what a fault's byte count counts.
    const std::size_t base = range.offset;
    res.set_content_provider(
        range.length, ContentType(*file),
        [this, data, fault, base](std::size_t bodyOffset, std::size_t length, httplib::DataSink& sink) {
            const std::size_t offset = base + bodyOffset;
            const std::size_t end = offset + length;
            std::size_t limit = end;
            if (fault.kind == FaultKind::Stall || fault.kind == FaultKind::Drop)
                limit = std::min(end, std::max(offset, fault.afterBytes));
            std::size_t at = offset;
            while (at < limit) {
                std::size_t n = std::min(kChunk, limit - at);
                if (fault.kind == FaultKind::Drip)
                    n = std::min(n, std::max<std::size_t>(1, fault.bytesPerSecond / 10));
                if (!sink.write(data->data() + at, n)) return false;
                at += n;
                if (fault.kind == FaultKind::Drip && at < limit && !WaitOrStop(kDripTick)) return false;
            }
            if (at >= end) return true;
            if (fault.kind == FaultKind::Drop) return false;  // httplib closes the connection mid-body
            // stall: hold the connection open, sending nothing, until we stop or the limit runs out
            const auto until = std::chrono::steady_clock::now() + StallLimit();
            while (std::chrono::steady_clock::now() < until && WaitOrStop(std::chrono::milliseconds(50)))
                if (!sink.is_writable()) break;
            return false;
        });
}

}  // namespace contentserver
