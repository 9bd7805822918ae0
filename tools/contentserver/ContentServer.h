#pragma once
// A small static HTTP server for the game's downloadable content: serves a folder's "Quenby/"
// (primary) and "Ravlune/" (mirror) trees on 127.0.0.1 and can be told to misbehave per path or
// for every path. Runs on its own thread; usable in-process by tests.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Fault.h"

namespace httplib {
class Server;
}

namespace contentserver {

// Files above this are answered 500 unread: no song's audio or chart comes near it.
inline constexpr std::uint64_t kMaxServedFileBytes = 256u << 20;

class ContentServer {
public:
    // `root` holds Quenby/ and Ravlune/.
    explicit ContentServer(std::filesystem::path root);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Listens on 127.0.0.1:`port` (0 picks a free port). False with `error` set when it cannot.
    bool Start(int port, std::string& error);
    // Stops listening, releases stalled and dripping transfers and waits for them. Safe to repeat.
    void Stop();
    int port() const { return port_; }
    // Base address with a trailing slash, e.g. "http://127.0.0.1:41234/".
    std::string BaseUrl() const;

    // `path` is a request path such as "/Quenby/song.mp3", or "*" for every path; a fault set for a
    // path wins over the one for every path. FaultKind::None clears it.
    void SetFault(const std::string& path, Fault fault);
    void ClearFaults();
    // A stalled transfer is closed after this long at the latest, so a client that neither reads nor
    // leaves cannot hold one of the server's threads for ever. Default 30 s.
    void SetStallLimit(std::chrono::milliseconds limit);
    // GET and HEAD requests received for `path` so far (whatever the answer was).
    int RequestCount(const std::string& path) const;

private:
    Fault FaultFor(const std::string& path) const;
    std::chrono::milliseconds StallLimit() const;
    void Serve(const std::string& path, bool head, const std::vector<std::pair<ssize_t, ssize_t>>& ranges,
               void* response);
    bool WaitOrStop(std::chrono::milliseconds time);

    std::filesystem::path root_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    int listenSocket_ = -1;  // httplib's, noted while it binds
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::string, Fault> faults_;
    std::map<std::string, int> requests_;
    std::chrono::milliseconds stallLimit_{30000};
};

}  // namespace contentserver
