/*
 * Turns mono audio fed in chunks of any size into a time-ordered list of onsets, by one of two
 * routes chosen by the method setting. With "bandflux" the flux, its optional short and hat
 * companions and the pitch novelty fill queues, Combine joins them into one value per frame, and
 * PickPeaks decides which frames are onsets. With the other methods aubio gets the audio a whole
 * hop at a time and decides itself. Both routes end in Emit, which sets the reported time and
 * keeps the minimum gap. Feed may be called repeatedly, and Finish comes last because the end of
 * the audio is held back until then.
 */
#include "audioanalysis/OnsetDetector.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "AlignedFlux.h"
#include "PitchNovelty.h"
#include "audioanalysis/BandFlux.h"

namespace sdk::audioanalysis {
namespace {
// Checked before aubio is asked for a detector, so a wrong name gets an error that quotes it.
constexpr std::array<std::string_view, 10> kAubioMethods = {
    "default", "energy", "hfc", "complex", "phase", "wphase", "specdiff", "kl", "mkl", "specflux"};

// Rounds to the nearest frame and turns negative durations into 0: at 100 frames a second 0.034 s
// gives 3 frames and 0.004 s gives none.
int Frames(float seconds, double frameRate) {
    return std::max(0, static_cast<int>(std::lround(seconds * frameRate)));
}
}  // namespace

// Owns aubio's C objects. A pointer stays null on the bandflux route or when creation failed, so
// the destructor frees just those that exist.
struct OnsetDetector::Aubio {
    aubio_onset_t* onset = nullptr;
    fvec_t* input = nullptr;
    fvec_t* output = nullptr;
    ~Aubio() {
        if (onset) del_aubio_onset(onset);
        if (input) del_fvec(input);
        if (output) del_fvec(output);
    }
};

// Failure is reported through error_, not thrown; Feed and Finish then do nothing. The order
// matters: the sizes are checked before they are divided by or cast to unsigned, and flux_ exists
// before pitch_ asks it for its band centres.
OnsetDetector::OnsetDetector(const AnalysisSettings& settings, int sampleRate)
    : aubio_(std::make_unique<Aubio>()), settings_(settings), sampleRate_(sampleRate) {
    const bool bandflux = settings.method == "bandflux";
    if (!bandflux &&
        std::find(kAubioMethods.begin(), kAubioMethods.end(), settings.method) == kAubioMethods.end()) {
        error_ = "unknown onset method \"" + settings.method + "\"";
        return;
    }
    if (sampleRate <= 0 || settings.hopSize <= 0 || settings.windowSize < settings.hopSize) {
        error_ = "unusable analysis sizes";
        return;
    }
    if (bandflux) {
        BandFluxSettings b;
        b.windowSize = settings.windowSize;
        b.hopSize = settings.hopSize;
        b.bandsPerOctave = settings.bandsPerOctave;
        b.compression = settings.bandCompression;
        b.maxFilterBands = settings.maxFilterBands;
        b.lag = settings.lag;
        b.referenceFrames = settings.referenceFrames;
        b.tilt = settings.tilt;
        b.silenceDb = settings.silenceDb;
        b.floorFactor = settings.floorFactor;
        b.floorDecay = settings.floorDecay;
        flux_ = std::make_unique<BandFlux>(b, sampleRate);
        if (!flux_->Valid()) {
            error_ = "unusable analysis sizes";
            return;
        }
        // The sink set below keeps `this`, so the detector has to stay at the same address for as
        // long as flux_ can call it.
        if (settings.pitchWeight > 0.0f) {
            PitchNoveltySettings p;
            p.lowHz = settings.pitchLowHz;
            p.highHz = settings.pitchHighHz;
            p.neighbours = settings.pitchNeighbours;
            p.lag = settings.pitchLag;
            p.referenceFrames = std::max(1, Frames(settings.pitchSpan, FrameRate()));
            pitch_ = std::make_unique<PitchNovelty>(p, flux_->BandCentresHz());
            if (!pitch_->Valid()) {
                error_ = "unusable analysis sizes";
                return;
            }
            // It reads the long flux's own log bands: no spectrum or filterbank of its own.
            flux_->SetBandSink([this](std::span<const float> bands) { pitch_->Add(bands, pitchValues_); });
        }
        // Reuses `b`, so what is not overwritten here (hop, bands per octave, compression, lag,
        // silence level, floor decay) follows the long flux. The long window size is passed as
        // well, as the frames of both are joined one to one.
        if (settings.shortWeight > 0.0f) {
            b.windowSize = settings.shortWindowSize;
            b.maxFilterBands = settings.shortMaxFilterBands;
            b.tilt = settings.shortTilt;
            b.lowHz = settings.shortLowHz;
            b.referenceFrames = settings.shortReferenceFrames;
            b.floorFactor = settings.shortFloorFactor;
            shortFlux_ = std::make_unique<AlignedFlux>(b, sampleRate, settings.windowSize);
            if (!shortFlux_->Valid()) {
                error_ = "unusable analysis sizes";
                return;
            }
        }
        // Starts from fresh settings, not from `b`: tilt, floor factor and floor decay keep the
        // BandFluxSettings defaults, whatever the long flux uses. With gridHatFactor at 0 hat_
        // stays empty, and GridOnsets then searches the rhythm function alone.
        if (settings.gridHatFactor > 0.0f) {
            BandFluxSettings h;
            h.windowSize = settings.hatWindowSize;
            h.hopSize = settings.hopSize;
            h.bandsPerOctave = settings.hatBandsPerOctave;
            h.lowHz = settings.hatLowHz;
            h.compression = settings.bandCompression;
            h.maxFilterBands = 1;
            h.lag = 1;
            h.referenceFrames = settings.hatReferenceFrames;
            h.silenceDb = settings.silenceDb;
            hatFlux_ = std::make_unique<AlignedFlux>(h, sampleRate, settings.windowSize);
            if (!hatFlux_->Valid()) {
                error_ = "unusable analysis sizes";
                return;
            }
        }
        const double rate = FrameRate();
        preMax_ = Frames(settings.preMax, rate);
        postMax_ = Frames(settings.postMax, rate);
        preAverage_ = Frames(settings.preAverage, rate);
        postAverage_ = Frames(settings.postAverage, rate);
        return;
    }
    aubio_->onset = new_aubio_onset(settings.method.c_str(), static_cast<uint_t>(settings.windowSize),
                                    static_cast<uint_t>(settings.hopSize), static_cast<uint_t>(sampleRate));
    aubio_->input = new_fvec(static_cast<uint_t>(settings.hopSize));
    aubio_->output = new_fvec(1);
    if (!aubio_->onset || !aubio_->input || !aubio_->output) {
        error_ = "aubio could not create the onset detector";
        return;
    }
    aubio_onset_set_threshold(aubio_->onset, settings.threshold);
    aubio_onset_set_silence(aubio_->onset, settings.silenceDb);
    aubio_onset_set_minioi_s(aubio_->onset, settings.minimumGap);
    // An unset option leaves aubio's own value in place, which differs from setting it to off.
    if (settings.adaptiveWhitening)
        aubio_onset_set_awhitening(aubio_->onset, *settings.adaptiveWhitening ? 1 : 0);
    if (settings.compression) aubio_onset_set_compression(aubio_->onset, *settings.compression);
    pending_.reserve(static_cast<std::size_t>(settings.hopSize));
}

// Defined here because unique_ptr needs the complete Aubio type to delete it.
OnsetDetector::~OnsetDetector() = default;

double OnsetDetector::FrameRate() const {
    return settings_.hopSize > 0 ? static_cast<double>(sampleRate_) / settings_.hopSize : 0.0;
}

// `time` counts from the first sample fed; origin_ moves it to the clip's time. A dropped onset
// leaves lastTime_ alone: with a gap of 0.03 s after one at 1.00, 1.02 is dropped but 1.035 is
// kept.
void OnsetDetector::Emit(double time, float strength, std::vector<Onset>& out) {
    time = std::max(0.0, time + origin_ + settings_.timeOffset);
    // Checked after the offset, so the promise holds on the reported times.
    if (time - lastTime_ < settings_.minimumGap) return;
    lastTime_ = time;
    out.push_back({static_cast<float>(time), strength});
}

// Expects a full hop in the input buffer. aubio writes 0 to the output when the hop holds no
// onset.
void OnsetDetector::ProcessHop(std::vector<Onset>& out) {
    aubio_onset_do(aubio_->onset, aubio_->input, aubio_->output);
    if (aubio_->output->data[0] == 0) return;
    Emit(aubio_onset_get_last_s(aubio_->onset), aubio_onset_get_descriptor(aubio_->onset), out);
}

// Moves the frames that every active source has delivered from the queues to the song-long
// vectors. Index 0 of each queue must stand for the same frame, so all of them lose the same n at
// the end.
void OnsetDetector::Combine() {
    // With 5 long values and 3 short ones ready, 3 frames are joined and 2 long values wait for
    // the next call.
    std::size_t n = longValues_.size();
    if (shortFlux_) n = std::min(n, shortFlux_->Ready());
    if (hatFlux_) n = std::min(n, hatFlux_->Ready());
    // The pitch novelty peaks later than the flux on a slow attack: frame t takes its value of
    // frame t + pitchShift, so the long flux's frames wait that many frames for it.
    const auto pitchShift = static_cast<std::size_t>(std::max(0, settings_.pitchShift));
    // Compared before subtracting, since an unsigned difference would wrap. 5 pitch values and a
    // shift of 2 release 3 frames.
    if (pitch_) n = std::min(n, pitchValues_.size() > pitchShift ? pitchValues_.size() - pitchShift : 0);
    for (std::size_t i = 0; i < n; ++i) {
        // The frame's number from the start of the audio, whereas i counts from the front of the
        // queues.
        const std::size_t t = odf_.size();
        float value = longValues_[i];
        if (shortFlux_) {
            const float early = shortFlux_->Take(t, i);
            const float extra = settings_.shortGeometric ? std::sqrt(longValues_[i] * early) : early;
            value += settings_.shortWeight * extra;
        }
        if (hatFlux_) hat_.push_back(hatFlux_->Take(t, i));
        if (pitch_) {
            // The flux without it: what the tempo is read from.
            rhythm_.push_back(value);
            // Novelty below the threshold adds nothing and never lowers the value: with a
            // threshold of 0.2, 0.5 counts as 0.3 and 0.1 as 0.
            const float tonal = std::max(0.0f, pitchValues_[i + pitchShift] - settings_.pitchThreshold);
            value += settings_.pitchWeight * tonal;
        }
        odf_.push_back(value);
    }
    // The pitchShift values left over belong to frames still waiting, and keep the queue in step
    // with longValues_.
    if (pitch_)
        pitchValues_.erase(pitchValues_.begin(), pitchValues_.begin() + static_cast<std::ptrdiff_t>(n));
    // Has to run before longQuiet_ is trimmed, as it reads flags beyond the n frames. Where no
    // later flag exists, the frame's own decides.
    if (pitch_ && pitchShift > 0) {
        // A frame whose value takes the pitch novelty of a later one is quiet only when that one
        // is too: else a note out of silence peaks on frames the gate still holds.
        for (std::size_t i = 0; i < n; ++i)
            quiet_.push_back(longQuiet_[i] &&
                             (i + pitchShift >= longQuiet_.size() || longQuiet_[i + pitchShift]));
    } else {
        quiet_.insert(quiet_.end(), longQuiet_.begin(), longQuiet_.begin() + static_cast<std::ptrdiff_t>(n));
    }
    longQuiet_.erase(longQuiet_.begin(), longQuiet_.begin() + static_cast<std::ptrdiff_t>(n));
    longValues_.erase(longValues_.begin(), longValues_.begin() + static_cast<std::ptrdiff_t>(n));
    if (shortFlux_) shortFlux_->Drop(n);
    if (hatFlux_) hatFlux_->Drop(n);
}

// Decides each frame once, in order, resuming at decided_. Unless `final`, a frame waits until its
// whole look-ahead exists, so chunk sizes don't change the result: with a look-ahead of 7 and 20
// frames, frames up to 12 are decided. The final call cuts the windows off at the last frame.
void OnsetDetector::PickPeaks(bool final, std::vector<Onset>& out) {
    const auto size = static_cast<std::ptrdiff_t>(odf_.size());
    const std::ptrdiff_t ahead = std::max(postMax_, postAverage_);
    // With a hop of 512, a window of 2048 and 44100 Hz, frame 10 lies at (11 * 512 - 1024) / 44100
    // = 0.104 s. The first frames can come out negative, which Emit raises to 0.
    const double hop = settings_.hopSize, half = settings_.windowSize / 2.0;
    for (auto t = static_cast<std::ptrdiff_t>(decided_); t < size && (final || t + ahead < size); ++t) {
        // Advanced before the tests below, so a rejected frame isn't looked at again.
        decided_ = static_cast<std::size_t>(t + 1);
        const float v = odf_[static_cast<std::size_t>(t)];
        if (v <= 0.0f || quiet_[static_cast<std::size_t>(t)]) continue;
        // A local maximum: nothing larger after it, nothing as large before it (a plateau's
        // first frame wins).
        bool peak = true;
        for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(0, t - preMax_); peak && i < t; ++i)
            peak = odf_[static_cast<std::size_t>(i)] < v;
        for (std::ptrdiff_t i = t + 1; peak && i <= std::min(size - 1, t + postMax_); ++i)
            peak = odf_[static_cast<std::size_t>(i)] <= v;
        if (!peak) continue;
        const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, t - preAverage_);
        const std::ptrdiff_t to = std::min(size - 1, t + postAverage_);
        double level = 0.0;
        if (settings_.median) {
            // Works on a copy because nth_element reorders its range. An even count takes the
            // upper middle value: 3 for 1, 2, 3, 4.
            local_.assign(odf_.begin() + from, odf_.begin() + to + 1);
            auto mid = local_.begin() + static_cast<std::ptrdiff_t>(local_.size() / 2);
            std::nth_element(local_.begin(), mid, local_.end());
            level = *mid;
        } else {
            for (std::ptrdiff_t i = from; i <= to; ++i) level += odf_[static_cast<std::size_t>(i)];
            level /= static_cast<double>(to - from + 1);
        }
        // Clearly above its neighbourhood, or soft but far above a still one (see AnalysisSettings).
        const bool clear = v >= settings_.meanFactor * level + settings_.threshold;
        // Say the level is 0.1, the clear test asks 1 * level + 0.5 = 0.6 and this one 3 * level +
        // 0.1 = 0.4: a value of 0.45 passes only here.
        bool standsOut =
            settings_.quietFactor > 0.0f && v >= settings_.quietFactor * level + settings_.quietThreshold;
        // Keeps small bumps beside a loud hit from passing: with a share of 0.2 and a loudest
        // value of 2, at least 0.4 is needed.
        if (standsOut && settings_.quietShare > 0.0f) {
            float loudest = 0.0f;
            for (std::ptrdiff_t i = from; i <= to; ++i)
                loudest = std::max(loudest, odf_[static_cast<std::size_t>(i)]);
            standsOut = v >= settings_.quietShare * loudest;
        }
        if (!clear && !standsOut) continue;
        // Frame t's window ends at (t + 1) hops; the attack it reacts to sits near its middle.
        Emit(((static_cast<double>(t) + 1.0) * hop - half) / sampleRate_, v, out);
    }
}

void OnsetDetector::Feed(std::span<const float> mono, std::vector<Onset>& out) {
    if (!Valid()) return;
    if (flux_) {
        // The long flux fills pitchValues_ through its sink during this call, so all sources are
        // fed before Combine counts their frames.
        flux_->Feed(mono, longValues_, &longQuiet_);
        if (shortFlux_) shortFlux_->Feed(mono);
        if (hatFlux_) hatFlux_->Feed(mono);
        Combine();
        PickPeaks(false, out);
        return;
    }
    const std::size_t hop = static_cast<std::size_t>(settings_.hopSize);
    smpl_t* buffer = aubio_->input->data;
    std::size_t pos = 0;
    if (!pending_.empty()) {
        // Tops up the previous remainder first. With a hop of 512, 200 pending and 1000 new
        // samples, 312 complete one hop, 512 make another and 176 stay pending.
        const std::size_t take = std::min(hop - pending_.size(), mono.size());
        pending_.insert(pending_.end(), mono.begin(), mono.begin() + static_cast<std::ptrdiff_t>(take));
        pos = take;
        // All of `mono` has been taken here. Going on would let the assign at the end overwrite
        // the samples still waiting.
        if (pending_.size() < hop) return;
        std::copy(pending_.begin(), pending_.end(), buffer);
        pending_.clear();
        ProcessHop(out);
    }
    for (; pos + hop <= mono.size(); pos += hop) {
        std::copy_n(mono.begin() + static_cast<std::ptrdiff_t>(pos), hop, buffer);
        ProcessHop(out);
    }
    pending_.assign(mono.begin() + static_cast<std::ptrdiff_t>(pos), mono.end());
}

// Call once, after the last Feed: it releases the frames PickPeaks held back for their look-ahead,
// or aubio's unfinished hop.
void OnsetDetector::Finish(std::vector<Onset>& out) {
    if (!Valid()) return;
    if (flux_) {
        flux_->Finish(longValues_, &longQuiet_);
        if (shortFlux_) shortFlux_->Finish();
        if (hatFlux_) hatFlux_->Finish();
        // Nothing follows the last frames: they take no pitch novelty from beyond the end.
        if (pitch_)
            pitchValues_.resize(
                pitchValues_.size() + static_cast<std::size_t>(std::max(0, settings_.pitchShift)), 0.0f);
        // The zeros make up for the values Combine holds back: 5 values and a shift of 2 become 7,
        // which releases all 5 frames.
        Combine();
        PickPeaks(true, out);
        return;
    }
    if (pending_.empty()) return;
    // The buffer still holds the previous hop, so it is cleared first: 176 pending samples are
    // then followed by 336 zeros, not by old audio.
    std::fill(aubio_->input->data, aubio_->input->data + settings_.hopSize, 0.0f);
    std::copy(pending_.begin(), pending_.end(), aubio_->input->data);
    pending_.clear();
    ProcessHop(out);
}

}  // namespace sdk::audioanalysis
