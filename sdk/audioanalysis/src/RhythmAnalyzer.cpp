/*
 * Finds a clip's onsets and tempo in one of three ways: over a buffer in a single call, from PCM
 * pieces pulled one after another, or on a worker thread that fills a shared RhythmData as it
 * goes. In each, the tempo comes after the onsets, because it is read from a function of the whole
 * audio. For bandflux that is the detector's own, and its tempo also leads to grid onsets; other
 * methods get a TempoEstimator. The worker shares stop_, progress_ and done_ with its owner, and a
 * new analysis first joins the old worker.
 */
#include "audioanalysis/RhythmAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "GridOnsets.h"
#include "MonoSlices.h"
#include "PieceAnalysis.h"
#include "audioanalysis/OnsetDetector.h"
#include "audioanalysis/TempoEstimator.h"

namespace sdk::audioanalysis {
namespace {

// The tempo from the detector's own detection function; aubio's methods have none we can use,
// so the audio is analysed once more for them.
// The onsets the song's grid adds to those a detector has found in the whole song.
std::vector<Onset> GridOnsetsOf(const OnsetDetector& detector, std::span<const Onset> found, int sampleRate,
                                const TempoEstimate& tempo, const AnalysisSettings& settings) {
    return GridOnsets(found, detector.RhythmFunction(), detector.QuietFrames(), detector.HatFunction(),
                      sampleRate, tempo.bpm, tempo.confidence, settings);
}

// Call it only once the detector has had the whole clip. An empty rhythm function is the sign that
// `mono` must go through a TempoEstimator, a second pass over the audio.
TempoEstimate EstimateTempoAfter(const OnsetDetector& detector, std::span<const float> mono, int sampleRate) {
    if (!detector.RhythmFunction().empty())
        return EstimateTempo(detector.RhythmFunction(), detector.FrameRate());
    TempoEstimator tempo(sampleRate);
    tempo.Feed(mono);
    return tempo.Estimate();
}

// The cores this process may run on: pinned to one (taskset), pieces would only take turns on
// it and each pays its lead-in twice.
unsigned UsableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 is the calling thread. If the call fails, the count below is used, which may be 0
    // where the library can't tell; AnalysisThreads raises that to 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

}  // namespace

// One channel or fewer is a plain copy, which also keeps 0 out of the division. An incomplete last
// frame is dropped: 7 stereo samples give 3 mono ones.
std::vector<float> MixToMono(std::span<const float> interleaved, int channels) {
    if (channels <= 1) return {interleaved.begin(), interleaved.end()};
    std::vector<float> mono(interleaved.size() / static_cast<std::size_t>(channels));
    MixToMono(interleaved, channels, mono);
    return mono;
}

void MixToMono(std::span<const float> interleaved, int channels, std::span<float> mono) {
    const float scale = 1.0f / static_cast<float>(channels);
    for (std::size_t f = 0; f < mono.size(); ++f) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum += interleaved[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        mono[f] = sum * scale;
    }
}

// Block lengths in frames that add up to exactly `frames`: the first of `initialLength` seconds
// (at least one), the others of one second, the last cut to what remains. 1000 frames at 100 Hz
// with 2.5 s give 250, seven times 100, then 50. An infinite or too long first length gives one
// block of everything.
std::vector<std::size_t> AnalysisBlocks(std::size_t frames, int sampleRate, float initialLength) {
    std::vector<std::size_t> blocks;
    if (sampleRate <= 0) return blocks;
    const auto second = static_cast<std::size_t>(sampleRate);
    const double initial = std::max(1.0, static_cast<double>(initialLength)) * sampleRate;
    std::size_t block = std::isfinite(initial) && initial < static_cast<double>(frames)
                            ? static_cast<std::size_t>(initial)
                            : frames;
    // `pos` moves on by the old block before `block` becomes a second; the other order would
    // overlap or skip frames after the first block.
    for (std::size_t pos = 0; pos < frames; pos += block, block = second)
        blocks.push_back(std::min(block, frames - pos));
    return blocks;
}

AnalysisResult AnalyzeMono(std::span<const float> mono, int sampleRate, const AnalysisSettings& settings,
                           bool estimateTempo) {
    return AnalyzeInterleaved(mono, 1, sampleRate, settings, estimateTempo);
}

AnalysisResult AnalyzeInterleaved(std::span<const float> interleaved, int channels, int sampleRate,
                                  const AnalysisSettings& settings, bool estimateTempo) {
    AnalysisResult result;
    // Only bandflux takes interleaved audio. The call repeats itself with one channel, so it goes
    // no deeper than once.
    if (settings.method != "bandflux" && channels > 1)
        return AnalyzeInterleaved(MixToMono(interleaved, channels), 1, sampleRate, settings, estimateTempo);
    const std::span<const float> mono = interleaved;
    if (settings.method == "bandflux") {
        // Time pieces on several threads; the result is that of one pass (tested).
        PieceResult pieces =
            AnalyzeInPieces(interleaved, channels, sampleRate, settings, AnalysisThreads(settings));
        result.error = std::move(pieces.error);
        result.onsets = std::move(pieces.onsets);
        // The grid needs a tempo even when the caller wants none; it is then worked out but not
        // reported.
        if ((estimateTempo || settings.gridSupport > 0.0f) && result.error.empty()) {
            const TempoEstimate tempo = EstimateTempo(pieces.rhythm, pieces.frameRate);
            result.onsets = MergeOnsets(std::move(result.onsets),
                                        GridOnsets(result.onsets, pieces.rhythm, pieces.quiet, pieces.hat,
                                                   sampleRate, tempo.bpm, tempo.confidence, settings));
            if (estimateTempo) {
                result.tempo = tempo.bpm;
                result.tempoConfidence = tempo.confidence;
            }
        }
        return result;
    }
    OnsetDetector detector(settings, sampleRate);
    if (!detector.Valid()) {
        result.error = detector.Error();
        return result;
    }
    detector.Feed(mono, result.onsets);
    detector.Finish(result.onsets);
    if (estimateTempo) {
        const TempoEstimate tempo = EstimateTempoAfter(detector, mono, sampleRate);
        result.tempo = tempo.bpm;
        result.tempoConfidence = tempo.confidence;
    }
    return result;
}

// An empty piece ends the stream, so `next` can't return one midway. Each piece should hold whole
// frames: 5 stereo samples count as 2 frames. All of it runs on the calling thread, whatever
// settings.threads says.
AnalysisResult AnalyzeStream(const PcmPieces& next, int channels, int sampleRate,
                             const AnalysisSettings& settings, bool estimateTempo) {
    AnalysisResult result;
    if (channels < 1) {
        result.error = "no channels";
        return result;
    }
    OnsetDetector detector(settings, sampleRate);
    if (!detector.Valid()) {
        result.error = detector.Error();
        return result;
    }
    // aubio's methods give no detection function to read the tempo from: a band flux of its own.
    std::unique_ptr<TempoEstimator> tempo;
    if (estimateTempo && settings.method != "bandflux") tempo = std::make_unique<TempoEstimator>(sampleRate);
    const auto c = static_cast<std::size_t>(channels);
    std::vector<float> scratch;
    for (std::span<const float> piece = next(); !piece.empty(); piece = next()) {
        ForEachMonoSlice(piece, channels, 0, piece.size() / c, scratch, [&](std::span<const float> mono) {
            detector.Feed(mono, result.onsets);
            if (tempo) tempo->Feed(mono);
        });
    }
    detector.Finish(result.onsets);
    if (estimateTempo || (!tempo && settings.gridSupport > 0.0f)) {
        const TempoEstimate t =
            tempo ? tempo->Estimate() : EstimateTempo(detector.RhythmFunction(), detector.FrameRate());
        if (!tempo)
            result.onsets = MergeOnsets(std::move(result.onsets),
                                        GridOnsetsOf(detector, result.onsets, sampleRate, t, settings));
        if (estimateTempo) {
            result.tempo = t.bpm;
            result.tempoConfidence = t.confidence;
        }
    }
    return result;
}

// A positive setting is taken as it is, without a cap. Otherwise the usable cores count, held to
// 1..12: 32 cores give 12 threads.
unsigned AnalysisThreads(const AnalysisSettings& settings) {
    return settings.threads > 0 ? static_cast<unsigned>(settings.threads)
                                : std::clamp(UsableCores(), 1u, 12u);
}

RhythmAnalyzer::RhythmAnalyzer(AnalysisSettings settings) : settings_(std::move(settings)) {}

// The worker uses this object's members, so it must have ended before they go.
RhythmAnalyzer::~RhythmAnalyzer() { Stop(); }

// The flag goes up before the join, or the join would wait for the whole clip. The worker looks at
// it between blocks, so this can block for the rest of one, and a first block may be long. What
// was already appended stays in the RhythmData.
void RhythmAnalyzer::Stop() {
    stop_.store(true, std::memory_order_release);
    if (worker_.joinable()) worker_.join();
    done_.store(true, std::memory_order_release);
}

std::shared_ptr<RhythmData> RhythmAnalyzer::Analyze(engine::audio::ClipPtr clip, float initialLength) {
    Stop();
    auto data = std::make_shared<RhythmData>();
    // Lowered only after Stop has joined the old worker, which would otherwise carry on.
    stop_.store(false);
    progress_.store(0.0f);
    if (!clip || clip->channels <= 0 || clip->sampleRate <= 0 || clip->samples.empty()) {
        progress_.store(1.0f);
        done_.store(true);
        return data;
    }
    // Set before the thread starts: a short clip could finish first, and its true would then be
    // overwritten for good.
    done_.store(false, std::memory_order_release);
    // The mix-down runs on the worker too, a slice at a time: the caller is the game's main thread.
    worker_ = std::thread([this, clip = std::move(clip), initialLength, data] {
        Run(clip->samples, clip->channels, clip->sampleRate, initialLength, data);
    });
    return data;
}

std::shared_ptr<RhythmData> RhythmAnalyzer::Analyze(std::span<const float> interleaved, int channels,
                                                    int sampleRate, float initialLength) {
    Stop();
    auto data = std::make_shared<RhythmData>();
    stop_.store(false);
    progress_.store(0.0f);
    // Less than one whole frame counts as no audio: the caller gets empty data, never null, with
    // the analysis already done.
    if (channels <= 0 || sampleRate <= 0 || interleaved.size() < static_cast<std::size_t>(channels)) {
        progress_.store(1.0f);
        done_.store(true);
        return data;
    }
    done_.store(false, std::memory_order_release);
    // Copied before this returns, as mono: the smallest copy the worker can own.
    worker_ = std::thread([this, mono = MixToMono(interleaved, channels), sampleRate, initialLength, data] {
        Run(mono, 1, sampleRate, initialLength, data);
    });
    return data;
}

// The worker's body. Both callers have made sure of a positive rate and channel count and at least
// one frame, which the divisions here rely on.
void RhythmAnalyzer::Run(std::span<const float> audio, int channels, int sampleRate, float initialLength,
                         const std::shared_ptr<RhythmData>& data) {
    OnsetDetector detector(settings_, sampleRate);
    // aubio's methods give no detection function to read the tempo from: a band flux of its own.
    std::unique_ptr<TempoEstimator> tempo;
    if (settings_.method != "bandflux") tempo = std::make_unique<TempoEstimator>(sampleRate);
    const std::size_t total = audio.size() / static_cast<std::size_t>(channels);
    std::vector<Onset> found;
    std::vector<float> scratch;
    std::size_t pos = 0;
    for (const std::size_t n : AnalysisBlocks(total, sampleRate, initialLength)) {
        if (stop_.load(std::memory_order_acquire)) break;
        ForEachMonoSlice(audio, channels, pos, pos + n, scratch, [&](std::span<const float> mono) {
            detector.Feed(mono, found);
            if (tempo) tempo->Feed(mono);
        });
        pos += n;
        // Finished before the last Append, so that its onsets arrive together with the full
        // analysed length.
        if (pos == total) detector.Finish(found);
        // Called even without new onsets, as the analysed length still grows. The division is in
        // double because a float counts frames exactly only up to 16777216, about 380 s at 44100
        // Hz.
        data->Append(found, static_cast<float>(static_cast<double>(pos) / sampleRate));
        found.clear();
        // This reaches 1 with the last block, before the tempo is stored, so progress alone
        // doesn't mean the tempo is there.
        progress_.store(static_cast<float>(static_cast<double>(pos) / static_cast<double>(total)),
                        std::memory_order_release);
    }
    // A stop during the last block leaves `pos` at the end, hence the second look at the flag.
    if (pos == total && !stop_.load(std::memory_order_acquire)) {
        const TempoEstimate t =
            tempo ? tempo->Estimate() : EstimateTempo(detector.RhythmFunction(), detector.FrameRate());
        if (!tempo) {
            // `found` was emptied after each block, so the whole song's onsets are read back.
            const std::vector<Onset> all = data->GetOnsets(0.0f, std::numeric_limits<float>::infinity());
            data->Add(GridOnsetsOf(detector, all, sampleRate, t, settings_));
        }
        // Stored after the grid onsets, so a reader who sees the tempo can get those too.
        data->SetTempo(static_cast<float>(t.bpm), static_cast<float>(t.confidence));
        progress_.store(1.0f, std::memory_order_release);
    }
    done_.store(true, std::memory_order_release);
}

}  // namespace sdk::audioanalysis
