// What the onset analysis listens for. The defaults are the measured choice written up in
// docs/onset-analysis.md; tools and tests change them to compare.
#pragma once

#include <optional>
#include <string>

namespace sdk::audioanalysis {

struct AnalysisSettings {
    // "bandflux" (our own detector, see BandFlux.h) or any aubio onset method: energy hfc complex
    // phase wphase specdiff kl mkl specflux.
    std::string method = "bandflux";
    float threshold = 0.004f;  // peak picking: how far above the local level a peak must rise
    float minimumGap = 0.03f;  // seconds; closer onsets are one attack heard twice
    float silenceDb = -60.0f;  // frames quieter than this never start an onset
    int windowSize = 2048;     // analysis window, samples (46 ms at 44.1 kHz)
    int hopSize = 256;         // step between windows, samples (5.8 ms at 44.1 kHz)
    float timeOffset = 0.0f;   // seconds added to every onset time (a detector's own delay)

    // bandflux only.
    int bandsPerOctave = 24;
    float bandCompression = 1e3f;  // log10(1 + c * magnitude)
    int maxFilterBands = 3;        // neighbours a band is compared with (vibrato suppression)
    int lag = 2;                   // frames back the spectrum is compared with
    float tilt = 0.9f;             // weight of the high bands against the low ones (see BandFlux.h)
    // A peak is the largest value from preMax before to postMax after it and is at least
    // meanFactor times the mean from preAverage before to postAverage after (seconds) plus
    // `threshold`. The factor keeps the flux of noise, which raises the mean, from peaking through.
    float preMax = 0.03f, postMax = 0.03f, preAverage = 0.10f, postAverage = 0.07f;
    float meanFactor = 2.0f;
    bool median = true;  // the median of that span instead of its mean: one loud kick does not hide
                         // the soft hats around it

    // aubio methods only. Unset keeps aubio's own default for the method (specflux, for one,
    // whitens and compresses).
    std::optional<bool> adaptiveWhitening = false;  // aubio's per-band spectral whitening
    std::optional<float> compression = 0.0f;        // log compression of the spectrum (lambda); 0 is off
};

}  // namespace sdk::audioanalysis
