#pragma once
// The mixer thread's side of the audio system: a fixed array of voices, fed by a command queue and
// read back through per-voice reports. Render() is what the device callback calls; it takes no lock
// and allocates nothing. Voices 0..kMaxSources-1 belong to sources, the rest to one-shots.
//
// Positions are fixed point (32.32 clip frames), so a voice's position after n output frames is
// exactly start + n * step, the same at every optimisation level and on every run.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "AntiAliasFilter.h"
#include "Limiter.h"
#include "SpscQueue.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"

namespace engine::audio {

inline constexpr int kVoiceCount = AudioSystem::kMaxSources + AudioSystem::kMaxOneShots;

enum class CommandKind : std::uint8_t {
    SetClip,
    SetLoop,
    SetVolume,
    SetPitch,
    Play,
    Pause,
    Resume,
    Stop,
    OneShot,
    MasterVolume
};

struct Command {
    CommandKind kind = CommandKind::Stop;
    std::uint16_t voice = 0;
    bool flag = false;
    std::uint64_t seq = 0;            // order of issue, from 1
    const AudioClip* clip = nullptr;  // kept alive by the main side until the mixer let go
    double value = 0;                 // seconds, volume or pitch
    float volume = 1;
    std::int64_t startFrame = -1;  // output frame to start at; -1: at once
};

// What the main thread may read about one voice. The voice sounds from clock frame `segmentClock`
// at clip second `segmentPos`, advancing `secondsPerFrame` per output frame; at `endClock` (the end
// of the last block mixed) it was at `endPos` in state `state`.
struct VoiceReport {
    SourceState state = SourceState::Stopped;
    std::int64_t segmentClock = 0;
    double segmentPos = 0;
    std::int64_t endClock = 0;
    double endPos = 0;
    double secondsPerFrame = 0;
    double length = 0;
    bool loop = false;
    std::uint64_t appliedSeq = 0;   // last command of this voice the mixer has taken
    std::uint64_t finishedSeq = 0;  // one-shots: seq of the play that has ended
};

class Mixer {
public:
    static constexpr int kMaxBlockFrames = AudioSystem::kMaxDeviceFrames;

    explicit Mixer(int sampleRate);

    int SampleRate() const { return sampleRate_; }

    // Main thread.
    bool Push(const Command& command) { return queue_.TryPush(command); }
    VoiceReport Read(int voice) const;
    std::uint64_t AppliedSeq() const { return appliedSeq_.load(std::memory_order_acquire); }

    // Mixer thread (or the main thread for the virtual device): mixes `frames` stereo frames that
    // start at output frame `clock` into `out`.
    void Render(float* out, int frames, std::int64_t clock);
    // Applies queued commands without mixing (the virtual device uses it when the queue fills).
    void ApplyCommands(std::int64_t clock);

private:
    struct Voice {
        const AudioClip* clip = nullptr;
        std::int64_t frames = 0;
        double clipRate = 0;      // kept so that a report never reads a clip that has ended
        std::uint64_t phase = 0;  // 32.32 clip frames
        std::uint64_t step = 0;   // 32.32 clip frames per output frame
        double pitch = 1;
        bool loop = false;
        float gain = 1, targetGain = 1;
        SourceState state = SourceState::Stopped;
        std::int64_t startFrame = 0;
        // A voice paused before its scheduled start keeps how far off the start was, so a resume
        // waits out the rest of its lead-in instead of starting at once.
        bool pausedBeforeStart = false;
        std::int64_t pausedLead = 0;
        std::uint64_t appliedSeq = 0, finishedSeq = 0, playSeq = 0;
        bool oneShot = false;
        // Where the current block's playing segment began (for the report).
        std::int64_t segmentClock = 0;
        std::uint64_t segmentPhase = 0;
        bool dirty = true;
        AntiAliasFilter filter;
    };

    struct alignas(64) PublishedReport {
        std::atomic<std::uint32_t> version{0};
        std::atomic<int> state{0};
        std::atomic<std::int64_t> segmentClock{0};
        std::atomic<double> segmentPos{0};
        std::atomic<std::int64_t> endClock{0};
        std::atomic<double> endPos{0};
        std::atomic<double> secondsPerFrame{0};
        std::atomic<double> length{0};
        std::atomic<bool> loop{false};
        std::atomic<std::uint64_t> appliedSeq{0};
        std::atomic<std::uint64_t> finishedSeq{0};
    };

    void Drain(std::int64_t clock);
    void Apply(const Command& c, std::int64_t clock);
    void UpdateStep(Voice& v) const;
    static void Attach(Voice& v, const AudioClip* clip);
    void StartVoice(Voice& v, double fromSeconds, std::int64_t startFrame, std::int64_t clock);
    void MixVoice(Voice& v, float* mix, int frames, std::int64_t clock);
    // Output frames begin..n of a playing voice, from clip data of either sample type.
    template <typename Sample>
    void MixFrames(Voice& v, const Sample* data, float* mix, int begin, int n);
    void Finish(Voice& v);
    void Publish(int index, Voice& v, std::int64_t endClock);

    int sampleRate_;
    float masterGain_ = 1;
    float gainStep_;  // largest volume change per frame (a short ramp, no clicks)
    std::array<Voice, kVoiceCount> voices_{};
    std::array<PublishedReport, kVoiceCount> reports_{};
    SpscQueue<Command, 8192> queue_;
    std::atomic<std::uint64_t> appliedSeq_{0};
    std::vector<float> mix_;
    Limiter limiter_;
};

}  // namespace engine::audio
