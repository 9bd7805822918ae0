#pragma once
// Shared set-up of the download tests: a content folder served by the real content server on
// 127.0.0.1 (a small song: the 3 s fixture audio and a chart written here), a socket that accepts
// connections and never answers, and stepping the engine until something holds or a wall-clock
// deadline passes (transfers run on threads of their own, so frames say nothing about them).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chartwriter/ChartWriter.h"
#include "engine/testing/Harness.h"

namespace download_test {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The 3-second fixture song (37 152 bytes, above the cache floor).
inline std::string SongAudio() { return ReadAll(RAVLUNE_SONGS_FIXTURES "/cache/bravo.mp3"); }

// A chart whose Easy tab has a note every half second from 0.5 s up to `lastNoteSeconds`.
inline std::string ChartUpTo(double lastNoteSeconds) {
    std::vector<chartwriter::WriterNote> notes;
    for (std::uint32_t k = 1; k * 0.5 <= lastNoteSeconds + 1e-9; ++k)
        notes.push_back({k * 480, 120, 60, 100});
    auto bytes = chartwriter::WriteChart(480, {{0, 120.0}}, {{"Easy", notes}});
    return std::string(bytes.begin(), bytes.end());
}

// Quenby/ (primary) and Ravlune/ (mirror) holding the same files; removed with the object.
class ContentFolder {
public:
    ContentFolder() : root_(engine::testkit::MakeTempDir("ravlune-content")) {
        fs::create_directories(root_ / "Quenby");
        fs::create_directories(root_ / "Ravlune");
    }
    ~ContentFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void Put(const std::string& name, const std::string& bytes) const {
        WriteAll(root_ / "Quenby" / name, bytes);
        WriteAll(root_ / "Ravlune" / name, bytes);
    }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

// Listens on 127.0.0.1, accepts every connection and never sends a byte.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) break;
                accepted_.push_back(c);
            }
        });
    }
    ~SilentServer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
        for (int c : accepted_) ::close(c);
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::vector<int> accepted_;
    std::thread thread_;
};

// Steps frames until `done` holds; false once `limit` of real time has passed.
template <class Pred>
bool StepUntil(engine::testkit::Harness& h, Pred done,
               std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace download_test
