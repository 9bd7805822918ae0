#pragma once
// The SDL audio device: its callback mixes the next buffer and publishes, with a steady-clock time
// stamp, how many frames the device had consumed when it asked. Between callbacks the clock is
// interpolated from that stamp.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "Mixer.h"

namespace engine::audio {

class SdlAudioDevice {
public:
    static std::unique_ptr<SdlAudioDevice> Open(int wantedRate, int wantedFrames, std::string& error);
    ~SdlAudioDevice();

    int SampleRate() const { return rate_; }
    int BufferFrames() const { return bufferFrames_; }
    // Starts the callback; the mixer must live until this object is destroyed.
    void Start(Mixer* mixer);
    void SetPaused(bool paused);
    // Lets the calling thread apply the mixer's queued commands while it holds SDL's device lock
    // (so no callback runs meanwhile). For a full queue, e.g. while the device is paused.
    void ApplyQueuedCommands();

    struct ClockReading {
        std::int64_t frames = 0;       // consumed when the last callback began
        std::int64_t stampNanos = 0;   // steady clock at that moment
        std::int64_t blockFrames = 0;  // size of that callback's block
        std::uint64_t callbacks = 0;
    };
    ClockReading Read() const;
    // Interpolated frames consumed at steady time `nowNanos`.
    std::int64_t FramesAt(std::int64_t nowNanos) const;

private:
    SdlAudioDevice() = default;
    static void Callback(void* self, Uint8* stream, int length);

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    int bufferFrames_ = 0;
    Mixer* mixer_ = nullptr;
    std::int64_t mixedFrames_ = 0;  // callback thread only
    std::atomic<std::uint32_t> version_{0};
    std::atomic<std::int64_t> frames_{0};
    std::atomic<std::int64_t> stamp_{0};
    std::atomic<std::int64_t> block_{0};
    std::atomic<std::uint64_t> callbacks_{0};
    bool subsystemStarted_ = false;
};

std::int64_t SteadyNanos();

}  // namespace engine::audio
