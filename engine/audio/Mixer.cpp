/*
 * Mixes voices into stereo blocks and reports where each one stands. Render() drains the command
 * queue, lets each active voice add its frames to a scratch block, limits the block and copies it
 * out, then publishes the voices' positions. A voice's place in its clip is a 32.32 fixed-point
 * phase that advances by a step per output frame, so long playback gathers no rounding error
 * beyond that of the step. Commands change voices only through Apply(), while other threads see
 * them through the versioned reports that Publish() writes and Read() copies.
 */
#include "Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::audio {
namespace {

constexpr double kOne = 4294967296.0;  // 1.0 in 32.32 fixed point
constexpr int kShift = 32;
constexpr std::uint64_t kFracMask = 0xFFFFFFFFull;

// Four-point cubic (Catmull-Rom) interpolation between b and c; t = 0 gives b exactly, so a clip
// played at its own rate and an integer position is copied sample for sample.
inline float Cubic(float a, float b, float c, float d, float t) {
    // At t = 1 the coefficients add up to exactly c, so neighbouring segments join without a jump.
    const float c1 = 0.5f * (c - a);
    const float c2 = a - 2.5f * b + 2.0f * c - 0.5f * d;
    const float c3 = 0.5f * (d - a) + 1.5f * (b - c);
    return ((c3 * t + c2) * t + c1) * t + b;
}

// Clip values as float: 16-bit clips are converted as they are read, so a song is kept at half size.
inline float Value(float s) { return s; }
inline float Value(std::int16_t s) { return static_cast<float>(s) * (1.0f / 32768.0f); }

// With 10 frames, index -1 maps to 9 in a looping clip and to 0 otherwise; index 11 maps to 1 or
// 9. The frame count must be above zero.
inline std::int64_t EdgeIndex(std::int64_t k, std::int64_t frames, bool loop) {
    if (k >= 0 && k < frames) return k;
    if (loop) return ((k % frames) + frames) % frames;
    return k < 0 ? 0 : frames - 1;
}

}  // namespace

// The gain step makes a full change from 0 to 1 take 5 ms: 240 frames at 48000 Hz.
Mixer::Mixer(int sampleRate)
    : sampleRate_(sampleRate),
      gainStep_(1.0f / (0.005f * static_cast<float>(sampleRate))),
      mix_(2 * kMaxBlockFrames),
      limiter_(sampleRate) {}

// A clip with no rate, or with other than one or two channels, is treated as no clip at all. The
// filter cache is keyed by frame number alone, so it has to be emptied when the data behind those
// numbers changes.
void Mixer::Attach(Voice& v, const AudioClip* clip) {
    const bool usable = clip && clip->sampleRate > 0 && (clip->channels == 1 || clip->channels == 2);
    v.clip = usable ? clip : nullptr;
    v.frames = usable ? clip->Frames() : 0;
    v.clipRate = usable ? clip->sampleRate : 0;
    v.filter.Reset();
}

void Mixer::UpdateStep(Voice& v) const {
    if (v.clipRate <= 0) {
        v.step = static_cast<std::uint64_t>(kOne);
        return;
    }
    // A 44100 Hz clip on a 48000 Hz output at pitch 1 gives 0.91875 clip frames per output frame.
    // Equal rates give exactly 1, which allows the direct copy in MixFrames().
    const double ratio = v.pitch * v.clipRate / sampleRate_;
    // The step is kept at 1 or more because MixFrames() divides by it, and a step of 0 would never
    // reach the end.
    v.step = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(ratio * kOne)));
    v.filter.Design(ratio);
}

void Mixer::Finish(Voice& v) {
    v.state = SourceState::Stopped;
    // Parks the phase at the end, so the published position equals the clip's length.
    v.phase = static_cast<std::uint64_t>(v.frames) << kShift;
    if (v.oneShot) {
        v.finishedSeq = v.playSeq;
        v.clip = nullptr;  // the main side may now release it
    }
    v.dirty = true;
}

// Decides between finishing at once, playing now and waiting for startFrame. A start beyond the
// end wraps in a looping clip and finishes any other.
void Mixer::StartVoice(Voice& v, double fromSeconds, std::int64_t startFrame, std::int64_t clock) {
    if (!v.clip || v.frames == 0) {
        v.phase = 0;
        Finish(v);
        return;
    }
    double fromFrames = std::isfinite(fromSeconds) ? std::max(0.0, fromSeconds) * v.clipRate : 0.0;
    if (fromFrames >= static_cast<double>(v.frames)) {
        if (!v.loop) {
            Finish(v);
            return;
        }
        fromFrames = std::fmod(fromFrames, static_cast<double>(v.frames));
    }
    const std::uint64_t endPhase = static_cast<std::uint64_t>(v.frames) << kShift;
    // Rounding to fixed point could land on the end itself; the min keeps the start inside the
    // clip.
    v.phase = std::min(static_cast<std::uint64_t>(std::llround(fromFrames * kOne)), endPhase - 1);
    // A fresh start takes its target volume at once instead of ramping from the gain of an earlier
    // sound.
    v.gain = v.targetGain;
    if (startFrame < 0) {
        v.state = SourceState::Playing;
        v.startFrame = clock;
    } else {
        v.state = SourceState::Scheduled;
        v.startFrame = startFrame;
    }
}

void Mixer::Apply(const Command& c, std::int64_t clock) {
    // The master volume belongs to no voice, so it is handled before the voice number is looked
    // at.
    if (c.kind == CommandKind::MasterVolume) {
        masterGain_ = static_cast<float>(c.value);
        return;
    }
    if (c.voice >= kVoiceCount) return;
    Voice& v = voices_[c.voice];
    switch (c.kind) {
        case CommandKind::SetClip:
            Attach(v, c.clip);
            v.state = SourceState::Stopped;
            v.phase = 0;
            v.oneShot = false;
            UpdateStep(v);
            break;
        case CommandKind::SetLoop:
            v.loop = c.flag;
            v.filter.Reset();  // frames near the ends filter differently
            break;
        case CommandKind::SetVolume:
            v.targetGain = static_cast<float>(c.value);
            // Only a playing voice ramps to the new volume; on a silent one there is no click to
            // avoid.
            if (v.state != SourceState::Playing) v.gain = v.targetGain;
            break;
        case CommandKind::SetPitch:
            v.pitch = c.value;
            UpdateStep(v);
            break;
        case CommandKind::Play:
            StartVoice(v, c.value, c.startFrame, clock);
            break;
        case CommandKind::Pause:
            if (v.state == SourceState::Playing || v.state == SourceState::Scheduled) {
                v.pausedBeforeStart = v.state == SourceState::Scheduled;
                // Keeps the distance to the start rather than its clock value. A start at 10000
                // paused at 8000 leaves 2000, so a resume at 50000 starts at 52000.
                v.pausedLead = v.startFrame - clock;  // negative: the start was missed, play on from there
                v.state = SourceState::Paused;
            }
            break;
        case CommandKind::Resume:
            if (v.state == SourceState::Paused) {
                if (v.pausedBeforeStart) {
                    v.state = SourceState::Scheduled;
                    v.startFrame = clock + v.pausedLead;
                } else {
                    v.state = SourceState::Playing;
                    v.startFrame = clock;
                }
                v.pausedBeforeStart = false;
            }
            break;
        case CommandKind::Stop:
            v.state = SourceState::Stopped;
            v.phase = 0;
            break;
        case CommandKind::OneShot:
            if (v.oneShot && v.finishedSeq < v.playSeq) v.finishedSeq = v.playSeq;  // replaced: it has ended
            Attach(v, c.clip);
            v.loop = false;
            v.pitch = 1;
            v.oneShot = true;
            v.playSeq = c.seq;
            v.targetGain = c.volume;
            UpdateStep(v);
            StartVoice(v, 0, c.startFrame, clock);
            break;
        case CommandKind::MasterVolume:
            break;
    }
    v.appliedSeq = c.seq;
    v.dirty = true;
}

void Mixer::Drain(std::int64_t clock) {
    Command c;
    std::uint64_t last = 0;
    while (queue_.TryPop(c)) {
        Apply(c, clock);
        last = c.seq;
    }
    // Stored after the popped commands have been applied, with release order: the main thread
    // frees clips on the strength of this number.
    if (last != 0) appliedSeq_.store(last, std::memory_order_release);
}

// Applies commands without rendering, then publishes the changed voices with the segment start and
// end both at the given clock.
void Mixer::ApplyCommands(std::int64_t clock) {
    Drain(clock);
    for (int i = 0; i < kVoiceCount; ++i) {
        if (voices_[i].dirty) {
            Voice& v = voices_[i];
            v.segmentClock = clock;
            v.segmentPhase = v.phase;
            Publish(i, v, clock);
        }
    }
}

// Settles where in the block the voice begins, then hands the frames to MixFrames(). A start at
// 1300 in a 512-frame block at clock 1024 gives begin = 276; a start at or beyond 1536 waits for a
// later block.
void Mixer::MixVoice(Voice& v, float* mix, int n, std::int64_t clock) {
    int begin = 0;
    const std::uint64_t endPhase = static_cast<std::uint64_t>(v.frames) << kShift;
    if (v.state == SourceState::Scheduled) {
        if (v.startFrame >= clock + n) return;
        if (v.startFrame >= clock) {
            begin = static_cast<int>(v.startFrame - clock);
        } else {
            // The start was missed: begin now, as far into the clip as it would be by now.
            const auto late = static_cast<unsigned __int128>(clock - v.startFrame);
            // The product of lateness and step can exceed 64 bits, so it is formed in 128 bits and
            // only reduced to 64 after wrapping.
            const unsigned __int128 phase = v.phase + late * v.step;
            if (phase >= endPhase && !v.loop) {
                Finish(v);
                return;
            }
            v.phase = static_cast<std::uint64_t>(phase % endPhase);
        }
        v.state = SourceState::Playing;
        v.dirty = true;
    }
    if (v.phase >= endPhase) {
        if (!v.loop) {
            Finish(v);
            return;
        }
        v.phase %= endPhase;
    }
    // Marks where this block's sound starts, both in clock and in clip, so a reader can place a
    // clock value that falls inside the block.
    v.segmentClock = clock + begin;
    v.segmentPhase = v.phase;

    if (v.clip->Format() == SampleFormat::Int16)
        MixFrames(v, v.clip->pcm16.data(), mix, begin, n);
    else
        MixFrames(v, v.clip->samples.data(), mix, begin, n);
}

template <typename Sample>
void Mixer::MixFrames(Voice& v, const Sample* data, float* mix, int begin, int n) {
    const std::uint64_t endPhase = static_cast<std::uint64_t>(v.frames) << kShift;
    const int channels = v.clip->channels;
    const std::int64_t frames = v.frames;
    const float master = masterGain_;
    int i = begin;
    // Each pass covers a stretch that cannot cross the clip's end, so the inner loop needs no end
    // test; a looping voice wraps between passes.
    while (i < n) {
        if (v.phase >= endPhase) {
            if (!v.loop) {
                Finish(v);
                return;
            }
            v.phase %= endPhase;
        }
        const std::uint64_t toEnd = endPhase - v.phase;
        // Rounded up: with 2.5 clip frames left and a step of 1, three output frames fit, at 0, 1
        // and 2 past the current phase.
        const std::uint64_t run = (toEnd + v.step - 1) / v.step;
        const int count = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(n - i), run));
        // At a step of exactly 1 on a whole frame the fraction stays zero for the entire run, so
        // one test before the loop is enough.
        const bool direct = v.step == (1ull << kShift) && (v.phase & kFracMask) == 0;
        for (int k = 0; k < count; ++k, ++i) {
            const auto idx = static_cast<std::int64_t>(v.phase >> kShift);
            float l, r;
            if (direct) {
                l = Value(data[idx * channels]);
                // For mono, channels - 1 is 0, so both sides read the same sample.
                r = Value(data[idx * channels + channels - 1]);
            } else {
                const float t = static_cast<float>(v.phase & kFracMask) * (1.0f / 4294967296.0f);
                if (v.filter.Active()) {
                    float l0, r0, l1, r1, l2, r2, l3, r3;
                    // The filter handles indices beyond the ends itself, so this path needs no
                    // edge case.
                    v.filter.At(data, channels, frames, v.loop, idx - 1, l0, r0);
                    v.filter.At(data, channels, frames, v.loop, idx, l1, r1);
                    v.filter.At(data, channels, frames, v.loop, idx + 1, l2, r2);
                    v.filter.At(data, channels, frames, v.loop, idx + 2, l3, r3);
                    l = Cubic(l0, l1, l2, l3, t);
                    r = Cubic(r0, r1, r2, r3, t);
                } else if (idx >= 1 && idx + 2 < frames) {
                    const Sample* p = data + (idx - 1) * channels;
                    l = Cubic(Value(p[0]), Value(p[channels]), Value(p[2 * channels]), Value(p[3 * channels]),
                              t);
                    r = channels == 1 ? l
                                      : Cubic(Value(p[1]), Value(p[channels + 1]), Value(p[2 * channels + 1]),
                                              Value(p[3 * channels + 1]), t);
                } else {
                    const std::int64_t i0 = EdgeIndex(idx - 1, frames, v.loop),
                                       i1 = EdgeIndex(idx, frames, v.loop),
                                       i2 = EdgeIndex(idx + 1, frames, v.loop),
                                       i3 = EdgeIndex(idx + 2, frames, v.loop);
                    const int last = channels - 1;
                    l = Cubic(Value(data[i0 * channels]), Value(data[i1 * channels]),
                              Value(data[i2 * channels]), Value(data[i3 * channels]), t);
                    r = Cubic(Value(data[i0 * channels + last]), Value(data[i1 * channels + last]),
                              Value(data[i2 * channels + last]), Value(data[i3 * channels + last]), t);
                }
            }
            if (v.gain != v.targetGain) {
                const float d = v.targetGain - v.gain;
                // The last partial step lands exactly on the target, so the comparison above
                // becomes false and the ramp ends.
                v.gain = std::fabs(d) <= gainStep_ ? v.targetGain : v.gain + (d > 0 ? gainStep_ : -gainStep_);
            }
            const float g = v.gain * master;
            mix[2 * i] += l * g;
            mix[2 * i + 1] += r * g;
            v.phase += v.step;
        }
    }
    // A run may stop exactly at the block's end with the clip used up. Finishing or wrapping now
    // lets the report after this block show it.
    if (v.phase >= endPhase) {
        if (!v.loop)
            Finish(v);
        else
            v.phase %= endPhase;
    }
}

// Overwrites out with interleaved stereo. Commands are drained once, so they take effect from the
// first frame, and longer requests are cut into blocks that fit the scratch buffer.
void Mixer::Render(float* out, int frames, std::int64_t clock) {
    Drain(clock);
    for (int offset = 0; offset < frames;) {
        const int n = std::min(frames - offset, kMaxBlockFrames);
        const std::int64_t at = clock + offset;
        std::memset(mix_.data(), 0, sizeof(float) * 2 * static_cast<std::size_t>(n));
        for (Voice& v : voices_) {
            if (v.state == SourceState::Playing || v.state == SourceState::Scheduled)
                MixVoice(v, mix_.data(), n, at);
        }
        limiter_.Process(mix_.data(), n);
        std::memcpy(out + 2 * static_cast<std::size_t>(offset), mix_.data(),
                    sizeof(float) * 2 * static_cast<std::size_t>(n));
        offset += n;
    }
    const std::int64_t end = clock + frames;
    for (int i = 0; i < kVoiceCount; ++i) {
        Voice& v = voices_[i];
        if (v.dirty || v.state == SourceState::Playing || v.state == SourceState::Scheduled) {
            // A voice that is not playing has no moving segment, so its start is set to the end of
            // the render at its resting phase.
            if (v.state != SourceState::Playing) {
                v.segmentClock = end;
                v.segmentPhase = v.phase;
            }
            Publish(i, v, end);
        }
    }
}

// Writes the report under a version counter that is odd while the fields are changing. The plain
// load and store of the counter allow only one writer at a time. Without a clip the output rate
// stands in, which avoids a division by zero.
void Mixer::Publish(int index, Voice& v, std::int64_t endClock) {
    PublishedReport& p = reports_[index];
    const double rate = v.clipRate > 0 ? v.clipRate : sampleRate_;
    const std::uint32_t version = p.version.load(std::memory_order_relaxed);
    p.version.store(version + 1, std::memory_order_relaxed);
    // Keeps the field stores below from becoming visible ahead of the odd version.
    std::atomic_thread_fence(std::memory_order_release);
    p.state.store(static_cast<int>(v.state), std::memory_order_relaxed);
    p.segmentClock.store(v.segmentClock, std::memory_order_relaxed);
    p.segmentPos.store(static_cast<double>(v.segmentPhase) / kOne / rate, std::memory_order_relaxed);
    p.endClock.store(endClock, std::memory_order_relaxed);
    p.endPos.store(static_cast<double>(v.phase) / kOne / rate, std::memory_order_relaxed);
    p.secondsPerFrame.store(static_cast<double>(v.step) / kOne / rate, std::memory_order_relaxed);
    p.length.store(static_cast<double>(v.frames) / rate, std::memory_order_relaxed);
    p.loop.store(v.loop, std::memory_order_relaxed);
    p.appliedSeq.store(v.appliedSeq, std::memory_order_relaxed);
    p.finishedSeq.store(v.finishedSeq, std::memory_order_relaxed);
    p.version.store(version + 2, std::memory_order_release);
    v.dirty = false;
}

// Copies the report without locking: it retries while the version is odd or has changed during the
// copy, so the fields returned all come from one Publish().
VoiceReport Mixer::Read(int voice) const {
    const PublishedReport& p = reports_[voice];
    VoiceReport r;
    for (;;) {
        const std::uint32_t before = p.version.load(std::memory_order_acquire);
        if (before & 1u) continue;
        r.state = static_cast<SourceState>(p.state.load(std::memory_order_relaxed));
        r.segmentClock = p.segmentClock.load(std::memory_order_relaxed);
        r.segmentPos = p.segmentPos.load(std::memory_order_relaxed);
        r.endClock = p.endClock.load(std::memory_order_relaxed);
        r.endPos = p.endPos.load(std::memory_order_relaxed);
        r.secondsPerFrame = p.secondsPerFrame.load(std::memory_order_relaxed);
        r.length = p.length.load(std::memory_order_relaxed);
        r.loop = p.loop.load(std::memory_order_relaxed);
        r.appliedSeq = p.appliedSeq.load(std::memory_order_relaxed);
        r.finishedSeq = p.finishedSeq.load(std::memory_order_relaxed);
        // Keeps the field loads ahead of the second version check; otherwise a mixed copy could
        // pass it.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (p.version.load(std::memory_order_relaxed) == before) return r;
    }
}

}  // namespace engine::audio
