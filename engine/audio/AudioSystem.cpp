// Main-thread side of the audio system: source slots with their clips and settings, the command
// stream to the mixer, and the reading back of positions. A command changes the slot's view at
// once (so Position() after Play() reads the start position), and the mixer's report takes over as
// soon as the mixer has taken the command.
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "ClockDiscipline.h"
#include "Mixer.h"
#include "SdlAudioDevice.h"

namespace engine::audio {
namespace {

constexpr int kDeviceRate = 48000;

// The main thread's record of one source. Its index doubles as the mixer voice number. The state
// and position kept here answer queries only while the mixer's report is older than lastSeq.
struct SourceSlot {
    std::uint32_t generation = 0;
    bool alive = false;
    ClipPtr clip;
    bool loop = false;
    float volume = 1;
    float pitch = 1;
    std::uint64_t lastSeq = 0;  // last command that changed state or position
    SourceState state = SourceState::Stopped;
    double position = 0;             // what the last such command implies, until the mixer reports
    bool pausedBeforeStart = false;  // a resume goes back to waiting for the scheduled start
};

// A non-null clip marks the slot as busy. seq is the number of the OneShot command that started
// it, to be compared with the voice's finishedSeq.
struct OneShotSlot {
    ClipPtr clip;
    std::uint64_t seq = 0;
};

// A clip the main thread has let go of while the mixer may still read it through a raw pointer.
// seq is the command whose application ends that use.
struct Retired {
    std::uint64_t seq;
    ClipPtr clip;
};

// For a length of 2, a looping position of 5.5 becomes 1.5 and -0.5 becomes 1.5, because fmod
// keeps the sign of its first argument. Without looping they become 2 and 0.
double WrapOrClamp(double pos, double length, bool loop) {
    if (length <= 0) return 0;
    if (loop) {
        pos = std::fmod(pos, length);
        return pos < 0 ? pos + length : pos;
    }
    return std::clamp(pos, 0.0, length);
}

}  // namespace

struct AudioSystem::Impl {
    explicit Impl(int rate) : mixer(rate) {}

    Mixer mixer;
    std::unique_ptr<SdlAudioDevice> device;
    bool paused = false;
    // Starts at 1 because the mixer's Drain() takes 0 to mean that no command was popped.
    std::uint64_t nextSeq = 1;
    std::vector<SourceSlot> sources = std::vector<SourceSlot>(kMaxSources);
    // Slot i plays on mixer voice kMaxSources + i, after the voices that belong to sources.
    std::vector<OneShotSlot> oneShots = std::vector<OneShotSlot>(kMaxOneShots);
    std::vector<Retired> retired;
    ClockDiscipline discipline;

    // Virtual device.
    std::atomic<std::int64_t> virtualClock{0};  // read by ClockFrames() from any thread
    // Fraction of a frame left over from earlier AdvanceVirtual() calls.
    double virtualCarry = 0;
    std::vector<float> virtualOut;

    std::int64_t Clock() const {
        if (device) return device->FramesAt(SteadyNanos());
        return virtualClock.load(std::memory_order_acquire);
    }

    // The generation test rejects an id whose slot has since been given to another source; the
    // alive flag covers the time between destruction and reuse.
    SourceSlot* Find(SourceId id) {
        if (!id.IsValid() || id.index >= sources.size()) return nullptr;
        SourceSlot& s = sources[id.index];
        return s.alive && s.generation == id.generation ? &s : nullptr;
    }
    const SourceSlot* Find(SourceId id) const { return const_cast<Impl*>(this)->Find(id); }

    // Numbers the command and returns only once the queue has taken it, so LastSeq() read right
    // afterwards is this command's number.
    void Send(Command c) {
        c.seq = nextSeq++;
        // A full queue (thousands of commands between two blocks, or a paused device) is drained
        // here rather than waiting for a callback that may not come.
        while (!mixer.Push(c)) {
            if (!device)
                mixer.ApplyCommands(virtualClock.load());  // the main thread is the mixer here
            else
                device->ApplyQueuedCommands();
        }
    }
    std::uint64_t LastSeq() const { return nextSeq - 1; }

    // Call this before the Send() that takes the clip away from the mixer, as it tags the clip
    // with that command's number. If 41 was sent last, the clip is tagged 42 and is released once
    // AppliedSeq() reaches 42.
    void Retire(ClipPtr clip) {
        if (clip) retired.push_back({nextSeq, std::move(clip)});  // released once the next command is taken
    }

    // Drops clips the mixer no longer reads. Shared pointers are released here, on the main thread,
    // never in the callback.
    void Collect() {
        const std::uint64_t applied = mixer.AppliedSeq();
        std::erase_if(retired, [applied](const Retired& r) { return r.seq <= applied; });
        for (int i = 0; i < kMaxOneShots; ++i) {
            OneShotSlot& s = oneShots[i];
            // A one-shot's clip stays in its slot until the voice reports that very start as
            // finished. An older finishedSeq belongs to an earlier sound on the same voice and
            // must not free this one.
            if (s.clip && mixer.Read(kMaxSources + i).finishedSeq >= s.seq) s.clip.reset();
        }
    }

    // Extrapolates from the mixer's last report to the current clock. A report of 1.0 s at clock
    // 48000, read at clock 48480 with 1/48000 s per frame, gives 1.01 s. A clock still inside the
    // rendered block is measured from the segment's start instead, and one before it holds at the
    // start position. Until the mixer has taken the slot's last command, the slot's own position
    // is returned.
    double PositionOf(const SourceSlot& s, int voice) const {
        const VoiceReport r = mixer.Read(voice);
        if (r.appliedSeq < s.lastSeq) return s.position;
        if (r.state != SourceState::Playing) return r.endPos;
        const std::int64_t now = Clock();
        double pos;
        if (now >= r.endClock)
            pos = r.endPos + static_cast<double>(now - r.endClock) * r.secondsPerFrame;
        else if (now <= r.segmentClock)
            pos = r.segmentPos;
        else
            pos = r.segmentPos + static_cast<double>(now - r.segmentClock) * r.secondsPerFrame;
        return WrapOrClamp(pos, r.length, r.loop);
    }

    SourceState StateOf(const SourceSlot& s, int voice) const {
        const VoiceReport r = mixer.Read(voice);
        return r.appliedSeq < s.lastSeq ? s.state : r.state;
    }

    void Advance(std::int64_t frames) {
        if (frames <= 0) return;
        virtualOut.resize(static_cast<std::size_t>(frames) * 2);
        for (std::int64_t done = 0; done < frames;) {
            // Render() takes an int frame count, so a long advance is split into chunks of at most
            // 1048576 frames.
            const int n = static_cast<int>(std::min<std::int64_t>(frames - done, 1 << 20));
            mixer.Render(virtualOut.data() + 2 * done, n, virtualClock.load());
            // Moved only after rendering, because Render() expects the clock of its first frame.
            virtualClock.fetch_add(n, std::memory_order_release);
            done += n;
        }
        Collect();
    }
};

AudioSystem::AudioSystem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AudioSystem::~AudioSystem() {
    if (impl_) impl_->device.reset();  // stop the callback before the mixer and the clips go
}

// The device is opened first because the mixer must run at the rate the device reports. Start()
// gets the mixer's address, which stays valid as the owning pointer moves on, since Impl lives on
// the heap. Returns null when opening fails.
std::unique_ptr<AudioSystem> AudioSystem::CreateDevice(std::string& error) {
    auto device = SdlAudioDevice::Open(kDeviceRate, kMaxDeviceFrames, error);
    if (!device) return nullptr;
    auto impl = std::make_unique<Impl>(device->SampleRate());
    impl->device = std::move(device);
    impl->device->Start(&impl->mixer);
    return std::unique_ptr<AudioSystem>(new AudioSystem(std::move(impl)));
}

// Rates below 8000 are raised to 8000, which also covers zero and negative arguments.
std::unique_ptr<AudioSystem> AudioSystem::CreateVirtual(int sampleRate) {
    return std::unique_ptr<AudioSystem>(new AudioSystem(std::make_unique<Impl>(std::max(8000, sampleRate))));
}

bool AudioSystem::IsVirtual() const { return !impl_->device; }
int AudioSystem::SampleRate() const { return impl_->mixer.SampleRate(); }
int AudioSystem::DeviceBufferFrames() const { return impl_->device ? impl_->device->BufferFrames() : 0; }
std::int64_t AudioSystem::ClockFrames() const { return impl_->Clock(); }

void AudioSystem::AdvanceVirtual(double seconds) {
    Impl& m = *impl_;
    // Written as !(seconds > 0) so that NaN is turned away too. The output is emptied, so
    // LastVirtualOutput() does not show the frames of an earlier call.
    if (m.device || m.paused || !(seconds > 0)) {
        m.virtualOut.clear();
        return;
    }
    // Whole frames are rendered and the remainder is kept, so rounding does not pile up. At 8000
    // Hz, steps of 1/90 s (88.89 frames) render 88, then 89, then 89 frames.
    m.virtualCarry += seconds * SampleRate();
    // The small tolerance keeps 1/60 s at 48 kHz at exactly 800 frames despite rounding.
    const auto frames = static_cast<std::int64_t>(std::floor(m.virtualCarry + 1e-6));
    // The tolerance can round up to a frame that is not quite complete, which would leave the
    // carry slightly negative without the max.
    m.virtualCarry = std::max(0.0, m.virtualCarry - static_cast<double>(frames));
    m.virtualOut.clear();
    m.Advance(frames);
}

void AudioSystem::RenderVirtual(std::span<float> out) {
    Impl& m = *impl_;
    if (m.device) return;
    if (m.paused) {  // a paused device plays silence and its clock stands
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    // The span holds interleaved stereo, two floats per frame. This path advances the same clock
    // as AdvanceVirtual() but leaves its carry and LastVirtualOutput() alone.
    const auto frames = static_cast<std::int64_t>(out.size() / 2);
    m.mixer.Render(out.data(), static_cast<int>(frames), m.virtualClock.load());
    m.virtualClock.fetch_add(frames, std::memory_order_release);
    m.Collect();
}

// A view into the buffer of the last AdvanceVirtual() call; the next call invalidates it.
std::span<const float> AudioSystem::LastVirtualOutput() const { return impl_->virtualOut; }

double AudioSystem::DisciplinedTime(double systemSeconds) {
    Impl& m = *impl_;
    bool running;
    double audio;
    if (m.device) {
        const std::int64_t now = SteadyNanos();
        const SdlAudioDevice::ClockReading r = m.device->Read();
        audio = static_cast<double>(m.device->FramesAt(now)) / SampleRate();
        // Two buffers without a callback: the device is paused or stalled.
        const double sinceCallback = static_cast<double>(now - r.stampNanos) * 1e-9;
        // At least two callbacks must have happened and the latest must be recent. With blocks of
        // 512 frames at 48000 Hz the limit is 1024 / 48000, about 21 ms; the floor of 256 frames
        // keeps it from dropping below about 11 ms.
        running = !m.paused && r.callbacks > 1 &&
                  sinceCallback <
                      2.0 * static_cast<double>(std::max<std::int64_t>(r.blockFrames, 256)) / SampleRate();
    } else {
        audio = static_cast<double>(m.virtualClock.load()) / SampleRate();
        running = !m.paused;
    }
    // Also releases finished clips, so regular calls keep retired memory from building up while
    // nothing else triggers a collection.
    m.Collect();
    return m.discipline.Update(systemSeconds, audio, running);
}

double AudioSystem::LastDisciplineError() const { return impl_->discipline.Error(); }

// Takes the first free slot and sends the mixer voice back to defaults, since it may still carry
// the loop, volume and pitch of an earlier owner. Returns a default SourceId when every slot is
// taken.
SourceId AudioSystem::CreateSource() {
    Impl& m = *impl_;
    for (std::uint32_t i = 0; i < m.sources.size(); ++i) {
        SourceSlot& s = m.sources[i];
        if (s.alive) continue;
        s.alive = true;
        // Generation 0 is skipped on wraparound, so no live slot ever carries it.
        s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
        s.loop = false;
        s.volume = 1;
        s.pitch = 1;
        s.state = SourceState::Stopped;
        s.position = 0;
        const auto voice = static_cast<std::uint16_t>(i);
        m.Send({.kind = CommandKind::SetClip, .voice = voice});
        m.Send({.kind = CommandKind::SetLoop, .voice = voice, .flag = false});
        m.Send({.kind = CommandKind::SetVolume, .voice = voice, .value = 1.0});
        m.Send({.kind = CommandKind::SetPitch, .voice = voice, .value = 1.0});
        // Set after the last of the four commands, so reports about the voice's earlier owner are
        // ignored until all of them have been applied.
        s.lastSeq = m.LastSeq();
        return SourceId{i, s.generation};
    }
    return SourceId{};
}

void AudioSystem::DestroySource(SourceId id) {
    SourceSlot* s = impl_->Find(id);
    if (!s) return;
    // The clip must outlive the mixer's raw pointer, so it is retired first; the SetClip command
    // sent next makes the voice drop it.
    impl_->Retire(std::move(s->clip));
    impl_->Send({.kind = CommandKind::SetClip, .voice = static_cast<std::uint16_t>(id.index)});
    s->clip.reset();
    s->alive = false;
}

void AudioSystem::SetClip(SourceId id, ClipPtr clip) {
    SourceSlot* s = impl_->Find(id);
    if (!s) return;
    impl_->Retire(std::move(s->clip));
    s->clip = std::move(clip);
    // The command carries only a raw pointer. The slot's shared pointer keeps the clip alive until
    // it is retired.
    impl_->Send(
        {.kind = CommandKind::SetClip, .voice = static_cast<std::uint16_t>(id.index), .clip = s->clip.get()});
    s->state = SourceState::Stopped;
    s->position = 0;
    s->lastSeq = impl_->LastSeq();
}

// Leaves lastSeq alone, as do SetVolume() and SetPitch(): these commands do not restart the voice,
// so the mixer's report stays the right source for state and position.
void AudioSystem::SetLoop(SourceId id, bool loop) {
    SourceSlot* s = impl_->Find(id);
    if (!s) return;
    s->loop = loop;
    impl_->Send({.kind = CommandKind::SetLoop, .voice = static_cast<std::uint16_t>(id.index), .flag = loop});
}

void AudioSystem::SetVolume(SourceId id, float volume) {
    SourceSlot* s = impl_->Find(id);
    if (!s) return;
    // clamp() would let NaN through, so a non-finite volume becomes silence.
    s->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    impl_->Send(
        {.kind = CommandKind::SetVolume, .voice = static_cast<std::uint16_t>(id.index), .value = s->volume});
}

void AudioSystem::SetPitch(SourceId id, float pitch) {
    SourceSlot* s = impl_->Find(id);
    if (!s) return;
    // A non-finite pitch falls back to normal speed.
    s->pitch = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
    impl_->Send(
        {.kind = CommandKind::SetPitch, .voice = static_cast<std::uint16_t>(id.index), .value = s->pitch});
}

void AudioSystem::Play(SourceId id, double fromClipSeconds) { PlayScheduled(id, -1, fromClipSeconds); }

// A negative startClockFrame means start at once, which is how Play() uses it.
void AudioSystem::PlayScheduled(SourceId id, std::int64_t startClockFrame, double fromClipSeconds) {
    SourceSlot* s = impl_->Find(id);
    if (!s) return;
    const double length = s->clip ? s->clip->Length() : 0;
    const double from = std::isfinite(fromClipSeconds) ? std::max(0.0, fromClipSeconds) : 0.0;
    impl_->Send({.kind = CommandKind::Play,
                 .voice = static_cast<std::uint16_t>(id.index),
                 .value = from,
                 .startFrame = startClockFrame < 0 ? -1 : startClockFrame});
    s->lastSeq = impl_->LastSeq();
    // Predicts what the mixer's StartVoice() will decide: without a clip, or from beyond the end
    // of a clip that does not loop, nothing plays and the position rests at the end. A looping
    // clip of 2 s started from 5 s begins at 1 s.
    if (!s->clip || length <= 0 || (!s->loop && from >= length)) {
        s->state = SourceState::Stopped;
        s->position = length;
    } else {
        s->state = startClockFrame < 0 ? SourceState::Playing : SourceState::Scheduled;
        s->position = WrapOrClamp(from, length, s->loop);
    }
}

void AudioSystem::Pause(SourceId id) {
    SourceSlot* s = impl_->Find(id);
    if (!s) return;
    // State and position are read before lastSeq moves. Afterwards both would come from the slot's
    // older values until the mixer caught up.
    const SourceState state = State(id);
    const double pos = Position(id);
    impl_->Send({.kind = CommandKind::Pause, .voice = static_cast<std::uint16_t>(id.index)});
    s->lastSeq = impl_->LastSeq();
    // Pausing a source that is already paused leaves the flag as it is, so the first pause still
    // decides what Resume() returns to.
    if (state == SourceState::Playing || state == SourceState::Scheduled)
        s->pausedBeforeStart = state == SourceState::Scheduled;
    s->state =
        (state == SourceState::Playing || state == SourceState::Scheduled) ? SourceState::Paused : state;
    s->position = pos;
}

void AudioSystem::Resume(SourceId id) {
    SourceSlot* s = impl_->Find(id);
    if (!s) return;
    const SourceState state = State(id);
    const double pos = Position(id);
    impl_->Send({.kind = CommandKind::Resume, .voice = static_cast<std::uint16_t>(id.index)});
    s->lastSeq = impl_->LastSeq();
    // Mirrors the mixer's Resume: a source paused before its scheduled start goes back to waiting
    // rather than playing.
    if (state == SourceState::Paused)
        s->state = s->pausedBeforeStart ? SourceState::Scheduled : SourceState::Playing;
    s->pausedBeforeStart = false;
    s->position = pos;
}

void AudioSystem::Stop(SourceId id) {
    SourceSlot* s = impl_->Find(id);
    if (!s) return;
    impl_->Send({.kind = CommandKind::Stop, .voice = static_cast<std::uint16_t>(id.index)});
    s->lastSeq = impl_->LastSeq();
    s->state = SourceState::Stopped;
    s->position = 0;
}

ClipPtr AudioSystem::Clip(SourceId id) const {
    const SourceSlot* s = impl_->Find(id);
    return s ? s->clip : nullptr;
}
bool AudioSystem::Loop(SourceId id) const {
    const SourceSlot* s = impl_->Find(id);
    return s && s->loop;
}
float AudioSystem::Volume(SourceId id) const {
    const SourceSlot* s = impl_->Find(id);
    return s ? s->volume : 0.0f;
}
float AudioSystem::Pitch(SourceId id) const {
    const SourceSlot* s = impl_->Find(id);
    return s ? s->pitch : 1.0f;
}
double AudioSystem::Length(SourceId id) const {
    const SourceSlot* s = impl_->Find(id);
    return s && s->clip ? s->clip->Length() : 0.0;
}
double AudioSystem::Position(SourceId id) const {
    const SourceSlot* s = impl_->Find(id);
    return s ? impl_->PositionOf(*s, static_cast<int>(id.index)) : 0.0;
}
SourceState AudioSystem::State(SourceId id) const {
    const SourceSlot* s = impl_->Find(id);
    return s ? impl_->StateOf(*s, static_cast<int>(id.index)) : SourceState::Stopped;
}
bool AudioSystem::IsPlaying(SourceId id) const {
    const SourceState state = State(id);
    return state == SourceState::Playing || state == SourceState::Scheduled;
}

void AudioSystem::PlayOneShot(ClipPtr clip, float volume, double delaySeconds) {
    Impl& m = *impl_;
    if (!clip || clip->Frames() == 0) return;
    // Frees the slots of finished sounds first, so a playing one is replaced only when all are
    // really in use.
    m.Collect();
    int slot = -1;
    for (int i = 0; i < kMaxOneShots && slot < 0; ++i)
        if (!m.oneShots[i].clip) slot = i;
    if (slot < 0) {  // all busy: the one started first gives way
        slot = 0;
        for (int i = 1; i < kMaxOneShots; ++i)
            if (m.oneShots[i].seq < m.oneShots[slot].seq) slot = i;
    }
    OneShotSlot& s = m.oneShots[slot];
    // The clip being replaced is tagged with the number of the OneShot command below, which is
    // also the command that makes the voice let go of it.
    m.Retire(std::move(s.clip));
    s.clip = std::move(clip);
    s.seq = m.nextSeq;  // the seq Send gives the command below
    const double delay = std::isfinite(delaySeconds) ? std::max(0.0, delaySeconds) : 0.0;
    // A delay of 0.25 s at 48000 Hz starts 12000 frames after the current clock; no delay gives
    // -1, meaning at once.
    const std::int64_t start = delay > 0 ? m.Clock() + std::llround(delay * SampleRate()) : -1;
    m.Send({.kind = CommandKind::OneShot,
            .voice = static_cast<std::uint16_t>(kMaxSources + slot),
            .clip = s.clip.get(),
            .volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f,
            .startFrame = start});
}

// Counts delayed sounds that have not started yet as well, since their slots already hold a clip.
int AudioSystem::ActiveOneShots() const {
    impl_->Collect();
    int n = 0;
    for (const OneShotSlot& s : impl_->oneShots) n += s.clip ? 1 : 0;
    return n;
}

void AudioSystem::SetMasterVolume(float volume) {
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    impl_->Send({.kind = CommandKind::MasterVolume, .value = v});
}

// The flag alone halts a virtual system, whose advance and render calls check it; a device has to
// be told.
void AudioSystem::SetPaused(bool paused) {
    Impl& m = *impl_;
    if (m.paused == paused) return;
    m.paused = paused;
    if (m.device) m.device->SetPaused(paused);
}

bool AudioSystem::IsPaused() const { return impl_->paused; }

}  // namespace engine::audio
