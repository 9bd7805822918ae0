// Finds the onsets of a clip on a worker thread. Start an analysis, then poll IsDone() and
// Progress() (once a frame or physics step) and read the onsets from the returned container.
//
// initialLength: the first that many seconds are analysed and published as one block, so the
// container has the song's opening onsets (and progress moves) as soon as possible; the rest
// follows in one-second blocks.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "audioanalysis/AnalysisSettings.h"
#include "audioanalysis/RhythmData.h"
#include "engine/audio/AudioClip.h"

namespace sdk::audioanalysis {

// Driven from one thread (the game's main thread); the worker is internal.
class RhythmAnalyzer {
public:
    explicit RhythmAnalyzer(AnalysisSettings settings = {});
    ~RhythmAnalyzer();  // stops a running analysis and waits for its thread
    RhythmAnalyzer(const RhythmAnalyzer&) = delete;
    RhythmAnalyzer& operator=(const RhythmAnalyzer&) = delete;

    // Starts analysing `clip` (kept alive by the analyser until done) and returns the container
    // being filled. A running analysis is stopped first. A null or empty clip is done at once,
    // with no onsets.
    std::shared_ptr<RhythmData> Analyze(engine::audio::ClipPtr clip, float initialLength = 5.0f);
    // The same for interleaved float PCM, which is mixed to mono (copied) before this returns.
    std::shared_ptr<RhythmData> Analyze(std::span<const float> interleaved, int channels, int sampleRate,
                                        float initialLength = 5.0f);

    bool IsDone() const { return done_.load(std::memory_order_acquire); }
    float Progress() const { return progress_.load(std::memory_order_acquire); }  // 0..1
    const AnalysisSettings& Settings() const { return settings_; }

    // Stops a running analysis; the container keeps what was found, IsDone() turns true.
    void Stop();

private:
    // `audio` is interleaved, `channels` values a frame; it is mixed to mono a slice at a time.
    void Run(std::span<const float> audio, int channels, int sampleRate, float initialLength,
             const std::shared_ptr<RhythmData>& data);

    AnalysisSettings settings_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{true};
    std::atomic<float> progress_{0.0f};
};

// The blocks (in frames) an analysis of `frames` is done and published in: first `initialLength`
// seconds (at least one), then one second at a time; the last block holds what is left.
std::vector<std::size_t> AnalysisBlocks(std::size_t frames, int sampleRate, float initialLength);

// Mixes interleaved PCM down to one channel (the mean of the channels).
std::vector<float> MixToMono(std::span<const float> interleaved, int channels);
// The same into `mono`, which holds interleaved.size() / channels values.
void MixToMono(std::span<const float> interleaved, int channels, std::span<float> mono);

// Runs a whole analysis on the calling thread: the onsets of `mono` and the tempo (0 if unknown).
struct AnalysisResult {
    std::vector<Onset> onsets;
    double tempo = 0.0;
    double tempoConfidence = 0.0;  // 0..1
    std::string error;
};
AnalysisResult AnalyzeMono(std::span<const float> mono, int sampleRate, const AnalysisSettings& settings,
                           bool estimateTempo = true);
// The same of interleaved PCM, mixed to mono as it is read (no mono copy of the whole clip).
AnalysisResult AnalyzeInterleaved(std::span<const float> interleaved, int channels, int sampleRate,
                                  const AnalysisSettings& settings, bool estimateTempo = true);

// Interleaved PCM handed over piece by piece, in order: each call returns the next piece (whole
// frames, valid until the next call), empty at the end.
using PcmPieces = std::function<std::span<const float>()>;
// The same analysis of audio read once, in order, and never held whole (a decoder's output as it
// comes): one pass on the calling thread, the result of AnalyzeInterleaved.
AnalysisResult AnalyzeStream(const PcmPieces& next, int channels, int sampleRate,
                             const AnalysisSettings& settings, bool estimateTempo = true);
// The threads AnalyzeInterleaved analyses a whole clip on: settings.threads, or one a core this
// process may run on (at most 12). With one, a stream costs no more time and much less memory.
unsigned AnalysisThreads(const AnalysisSettings& settings);

}  // namespace sdk::audioanalysis
