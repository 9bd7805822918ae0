// Streaming onset detection over mono PCM with aubio. Feed blocks in order; onsets come out in
// time order. Not thread-safe: one detector per analysis.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audioanalysis/AnalysisSettings.h"
#include "audioanalysis/Onset.h"

namespace sdk::audioanalysis {

class OnsetDetector {
public:
    // An unknown method or unusable sizes leave the detector invalid; Error() says why.
    OnsetDetector(const AnalysisSettings& settings, int sampleRate);
    ~OnsetDetector();
    OnsetDetector(const OnsetDetector&) = delete;
    OnsetDetector& operator=(const OnsetDetector&) = delete;

    bool Valid() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    // Analyses `mono` (any length; a partial hop is kept for the next call) and appends the onsets
    // it finds to `out`.
    void Feed(std::span<const float> mono, std::vector<Onset>& out);
    // Pads the last partial hop with silence and analyses it.
    void Finish(std::vector<Onset>& out);

private:
    void ProcessHop(std::vector<Onset>& out);

    struct Aubio;
    std::unique_ptr<Aubio> aubio_;
    AnalysisSettings settings_;
    std::vector<float> pending_;
    std::string error_;
    double lastTime_ = -1e9;
};

}  // namespace sdk::audioanalysis
