/*
 * Opens an SDL output device, lets its callback pull stereo float blocks from a Mixer, and keeps a
 * clock of output frames that other threads can read. Each callback first publishes the block's
 * starting frame and a time stamp under a version counter, then renders and advances the frame
 * count. Readers retry until they get a consistent snapshot and estimate the current frame from
 * the time elapsed since the stamp. Open must succeed before Start hands over the mixer and sets
 * the device running.
 */
#include "SdlAudioDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace engine::audio {

std::int64_t SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(int wantedRate, int wantedFrames, std::string& error) {
    std::unique_ptr<SdlAudioDevice> self(new SdlAudioDevice());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("The audio system could not start: ") + SDL_GetError();
        return nullptr;
    }
    // Set only after SDL's start succeeded, so that the destructor, which also runs on the early
    // returns below, undoes just what was done.
    self->subsystemStarted_ = true;
    SDL_AudioSpec want{};
    want.freq = wantedRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(wantedFrames);
    want.callback = &SdlAudioDevice::Callback;
    // The callback keeps this raw address; it stays good because returning the unique_ptr moves
    // the pointer, not the object.
    want.userdata = self.get();
    SDL_AudioSpec have{};
    // SDL converts format and channel count for us; the rate and buffer size are taken as offered,
    // so the mixer runs at the device's own rate and the clock counts real device frames.
    self->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (self->device_ == 0) {
        error = std::string("No audio device could be opened: ") + SDL_GetError();
        return nullptr;
    }
    self->rate_ = have.freq;
    self->bufferFrames_ = have.samples;
    return self;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL opens a device paused, so the mixer is in place before the first callback can run. The mixer
// must outlive the playing device.
void SdlAudioDevice::Start(Mixer* mixer) {
    mixer_ = mixer;
    SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioDevice::SetPaused(bool paused) { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }

void SdlAudioDevice::ApplyQueuedCommands() {
    // The lock keeps the callback out, so the command queue has one consumer at a time and
    // mixedFrames_ stands still while it is read.
    SDL_LockAudioDevice(device_);
    if (mixer_) mixer_->ApplyCommands(mixedFrames_);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioDevice::Callback(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<SdlAudioDevice*>(userdata);
    const int frames = length / static_cast<int>(2 * sizeof(float));
    const std::int64_t now = SteadyNanos();
    const std::uint32_t version = self->version_.load(std::memory_order_relaxed);
    // An odd version marks a write in progress; the fence keeps the field stores from becoming
    // visible ahead of it, and the final release store makes it even again.
    self->version_.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    // mixedFrames_ is advanced only after rendering, so this is the first frame of the block about
    // to be mixed.
    self->frames_.store(self->mixedFrames_, std::memory_order_relaxed);
    self->stamp_.store(now, std::memory_order_relaxed);
    self->block_.store(frames, std::memory_order_relaxed);
    self->callbacks_.store(self->callbacks_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    self->version_.store(version + 2, std::memory_order_release);

    if (self->mixer_) {
        self->mixer_->Render(reinterpret_cast<float*>(stream), frames, self->mixedFrames_);
    } else {
        std::memset(stream, 0, static_cast<std::size_t>(length));
    }
    self->mixedFrames_ += frames;
}

SdlAudioDevice::ClockReading SdlAudioDevice::Read() const {
    ClockReading r;
    for (;;) {
        const std::uint32_t before = version_.load(std::memory_order_acquire);
        if (before & 1u) continue;
        r.frames = frames_.load(std::memory_order_relaxed);
        r.stampNanos = stamp_.load(std::memory_order_relaxed);
        r.blockFrames = block_.load(std::memory_order_relaxed);
        r.callbacks = callbacks_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // An unchanged version means no callback wrote between the two loads; otherwise the fields
        // may be mixed from two blocks and are read again.
        if (version_.load(std::memory_order_relaxed) == before) return r;
    }
}

// Adds elapsed time to the block's start, but at most one block, so the clock halts when callbacks
// stop. At 48000 Hz with a start of 4800 and a block of 512, 5 ms later gives about 5040; 20 ms
// would add 960 and is held to 5312. Before the first callback it is 0.
std::int64_t SdlAudioDevice::FramesAt(std::int64_t nowNanos) const {
    const ClockReading r = Read();
    if (r.callbacks == 0) return 0;
    const std::int64_t elapsed = std::max<std::int64_t>(0, nowNanos - r.stampNanos);
    const std::int64_t advanced = static_cast<std::int64_t>(static_cast<double>(elapsed) * 1e-9 * rate_);
    return r.frames + std::min(advanced, r.blockFrames);
}

}  // namespace engine::audio
