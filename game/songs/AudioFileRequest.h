#pragma once
// Loads an audio file named by a "file://" URL into a clip without blocking the game: the file is
// read and decoded on a worker thread, and the main loop polls IsDone(). MP3 (and MPEG layer 1/2)
// by default; a ".wav" file as WAV.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/AudioClip.h"

class AudioFileRequest {
public:
    // Files above this size are refused unread: no song comes near it.
    static constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

    // Starts loading `url`; the clip gets the name `clipName`.
    static std::shared_ptr<AudioFileRequest> Start(std::string url, std::string clipName);
    ~AudioFileRequest();  // waits for the worker
    AudioFileRequest(const AudioFileRequest&) = delete;
    AudioFileRequest& operator=(const AudioFileRequest&) = delete;

    bool IsDone() const { return done_.load(std::memory_order_acquire); }
    // Once done: the error text (empty when none) and the clip (null when the file gave none).
    const std::string& Error() const;
    engine::audio::ClipPtr Clip() const;
    const std::string& Url() const { return url_; }

    // The file-system path of a "file://" URL; empty for any other kind of address.
    static std::string PathOfFileUrl(const std::string& url);
    // How many loads are still reading or decoding: a headless loop that steps frames without
    // taking wall time keeps to real time while one is, or it would run out of frames waiting.
    static int InFlight() { return inFlight_.load(std::memory_order_acquire); }

private:
    AudioFileRequest(std::string url, std::string clipName);
    void Run();

    std::string url_;
    std::string clipName_;
    std::string error_;
    engine::audio::ClipPtr clip_;
    std::atomic<bool> done_{false};
    std::thread worker_;
    static inline std::atomic<int> inFlight_{0};
};
