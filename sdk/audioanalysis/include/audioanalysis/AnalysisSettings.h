// What the onset analysis listens for. The defaults are the measured choice written up in
// docs/onset-analysis.md; tools and tests change them to compare.
#pragma once

#include <optional>
#include <string>

namespace sdk::audioanalysis {

struct AnalysisSettings {
    std::string method =
        "hfc";  // any aubio onset method: energy hfc complex phase wphase specdiff kl mkl specflux
    float threshold = 0.1f;    // peak-picking threshold; lower finds softer attacks and more false ones
    float minimumGap = 0.1f;   // seconds; no two onsets closer, so a generated level never bursts
    float silenceDb = -50.0f;  // frames quieter than this never start an onset
    int windowSize = 1024;     // analysis window, samples (23 ms at 44.1 kHz)
    int hopSize = 256;         // step between windows, samples (5.8 ms at 44.1 kHz)
    // Unset keeps aubio's own default for the method (specflux, for one, whitens and compresses).
    std::optional<bool> adaptiveWhitening = false;  // aubio's per-band spectral whitening
    std::optional<float> compression = 0.0f;        // log compression of the spectrum (lambda); 0 is off
    float timeOffset = -0.008f;  // seconds added to every onset time: hfc reports attacks 7-12 ms late
};

}  // namespace sdk::audioanalysis
