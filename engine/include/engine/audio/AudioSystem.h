#pragma once
// The audio output: a mixer of voices on the SDL audio device, or on a virtual device that the
// headless loop advances by hand. One per process.
//
// Threads: every method is for the main thread, except SampleRate() and ClockFrames(), which any
// thread may call. Commands reach the mixer through a lock-free queue; the device callback takes
// no lock and allocates nothing. Clips stay alive on the main side until the mixer has let go.
//
// The audio clock counts output frames: frame n of the output stream is heard when the device has
// consumed n frames. Scheduled starts are given on that clock, so they land on an exact sample.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine::audio {

// Handle to a source: a slot index and a generation, so a destroyed source's handle reads as
// invalid instead of reaching the slot's next owner.
struct SourceId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live source
    bool IsValid() const { return generation != 0; }
    bool operator==(const SourceId&) const = default;
};

enum class SourceState {
    Stopped,    // position 0 after Stop(); the clip's length after a non-looping clip ran out
    Scheduled,  // waiting for its start frame on the audio clock; position held
    Playing,
    Paused,  // position held
};

class AudioSystem {
public:
    static constexpr int kMaxSources = 128;
    static constexpr int kMaxOneShots = 32;        // layered effects at once; the oldest is replaced
    static constexpr int kMaxDeviceFrames = 1024;  // largest device buffer asked for
    static constexpr float kMinPitch = 0.25f;
    static constexpr float kMaxPitch = 4.0f;

    // Opens the SDL audio device (48 kHz stereo float, buffer of at most 1024 frames; the dummy
    // driver works). Null and `error` set when no device can be opened.
    static std::unique_ptr<AudioSystem> CreateDevice(std::string& error);
    // A headless device: nothing is heard; AdvanceVirtual() mixes. Positions are exact.
    static std::unique_ptr<AudioSystem> CreateVirtual(int sampleRate = 48000);

    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    bool IsVirtual() const;
    int SampleRate() const;  // output frames per second
    int DeviceBufferFrames() const;
    // Frames the device has consumed. On a real device it is interpolated between callbacks from
    // the steady clock (never beyond the frames mixed, never backwards).
    std::int64_t ClockFrames() const;
    double ClockSeconds() const { return static_cast<double>(ClockFrames()) / SampleRate(); }

    // Headless only: mixes exactly that much output (whole frames; the fraction is carried to the
    // next call). Does nothing on a real device or while paused.
    void AdvanceVirtual(double seconds);
    // Headless only: mixes exactly out.size()/2 stereo frames into `out` (silence while paused).
    void RenderVirtual(std::span<float> out);
    // Headless only: the stereo frames mixed by the last AdvanceVirtual().
    std::span<const float> LastVirtualOutput() const;

    // Engine time disciplined to the audio clock. Call once per frame with the system clock in
    // seconds (any origin); returns seconds on the same origin that advance with the system clock,
    // follow the audio clock's rate and phase (corrected gently, interpolated between callbacks)
    // and never run backwards. While the device is paused or stalls, it runs on the system clock and
    // locks again, without a jump, once the audio clock moves.
    double DisciplinedTime(double systemSeconds);
    // How far the last DisciplinedTime() result was from the audio clock it follows, in seconds.
    double LastDisciplineError() const;

    // Sources. A destroyed or unknown handle is ignored by every call.
    SourceId CreateSource();  // invalid handle when all kMaxSources are in use
    void DestroySource(SourceId id);
    void SetClip(SourceId id, ClipPtr clip);  // stops the source
    void SetLoop(SourceId id, bool loop);
    void SetVolume(SourceId id, float volume);  // 0..1; ramped over a few milliseconds, no click
    // Speed and pitch together (the clip is resampled): 1 is normal; clamped to kMinPitch..kMaxPitch.
    void SetPitch(SourceId id, float pitch);
    // Plays from `fromClipSeconds` as soon as the mixer takes the command.
    void Play(SourceId id, double fromClipSeconds);
    // Plays from `fromClipSeconds` starting exactly at output frame `startClockFrame`. A start that
    // is already past when the mixer takes it begins at once, that much further into the clip, so the
    // clip stays in step with the clock.
    void PlayScheduled(SourceId id, std::int64_t startClockFrame, double fromClipSeconds);
    void Pause(SourceId id);   // keeps the position
    void Resume(SourceId id);  // continues a paused source from where it paused
    void Stop(SourceId id);    // position 0

    ClipPtr Clip(SourceId id) const;
    bool Loop(SourceId id) const;
    float Volume(SourceId id) const;
    float Pitch(SourceId id) const;
    double Length(SourceId id) const;    // clip seconds, 0 without a clip
    double Position(SourceId id) const;  // clip seconds; exact on the virtual device
    SourceState State(SourceId id) const;
    bool IsPlaying(SourceId id) const;  // playing or scheduled to start

    // A layered effect: plays the clip once, over whatever else is playing, after `delaySeconds` of
    // audio clock. Nothing is interrupted unless kMaxOneShots are already sounding (then the oldest
    // ends).
    void PlayOneShot(ClipPtr clip, float volume, double delaySeconds = 0);
    int ActiveOneShots() const;  // one-shots scheduled or sounding

    void SetMasterVolume(float volume);
    // Whole-device pause (the application went to the background): the clock and all sources stop.
    void SetPaused(bool paused);
    bool IsPaused() const;

private:
    struct Impl;
    explicit AudioSystem(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::audio
