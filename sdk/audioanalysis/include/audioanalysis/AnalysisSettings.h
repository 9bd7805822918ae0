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
    float threshold = 0.006f;  // peak picking: how far above the local level a peak must rise
    float minimumGap = 0.03f;  // seconds; closer onsets are one attack heard twice
    float silenceDb = -60.0f;  // frames quieter than this never start an onset
    int windowSize = 2048;     // analysis window, samples (46 ms at 44.1 kHz)
    int hopSize = 256;         // step between windows, samples (5.8 ms at 44.1 kHz)
    // AnalyzeMono only: threads for a whole clip (bandflux), 0 = one a core, at most twelve.
    int threads = 0;
    float timeOffset = -0.005f;  // seconds added to every onset time: the detector reports 5 ms late

    // bandflux only.
    int bandsPerOctave = 24;
    float bandCompression = 2e3f;  // log10(1 + c * magnitude)
    int maxFilterBands = 3;        // neighbours a band is compared with (vibrato suppression)
    int lag = 2;                   // frames back the spectrum is compared with
    int referenceFrames = 4;       // frames ending `lag` back whose maximum is compared with
    float tilt = 0.9f;             // weight of the high bands against the low ones (see BandFlux.h)
    // Per-band floors (see BandFlux.h): a band's rise counts above this many times its own recent
    // mean rise, the mean decaying by floorDecay a frame (both fluxes). Off for the long flux.
    float floorFactor = 0.0f;
    float floorDecay = 0.9f;
    // A second band flux over a shorter window and the high bands only, added with this weight
    // (0 = none): sharp in time where sixteenth hats follow each other within the long window.
    // Aligned so both windows share their middle. Geometric: weight * sqrt(long * short) is added,
    // so the short flux only sharpens what the long one sees (a vibrato's shimmer in the high
    // bands alone makes no onset); otherwise weight * short.
    int shortWindowSize = 1024;
    float shortWeight = 0.8f;
    int shortMaxFilterBands = 9;  // its neighbour maximum: high harmonics swing further in a vibrato
    float shortTilt = 0.9f;
    float shortLowHz = 4000.0f;  // its lowest band
    int shortReferenceFrames = 1;
    // Its per-band floor: a vibrato's shimmer and noise flicker in the high bands all the time, a
    // hat's attack rises where the band was still.
    float shortFloorFactor = 1.5f;
    bool shortGeometric = true;
    // A peak is the largest value from preMax before to postMax after it and is at least
    // meanFactor times the mean from preAverage before to postAverage after (seconds) plus
    // `threshold`. The factor keeps the flux of noise, which raises the mean, from peaking through.
    float preMax = 0.03f, postMax = 0.03f, preAverage = 0.09f, postAverage = 0.07f;
    float meanFactor = 2.0f;
    // A peak under that level still counts when it stands far above a very still neighbourhood: at
    // least quietFactor times the local level plus quietThreshold (a soft piano note under the
    // pedal), and at least quietShare of the largest value of the span, so a small bump just before a loud
    // attack is not one (quietFactor 0 = off).
    float quietFactor = 4.0f, quietThreshold = 0.00175f, quietShare = 0.2f;
    // Onsets from the song's grid (see GridOnsets.h), once the whole song and its tempo are in:
    // gridDivisions points a beat, its phase read from the onsets within gridSpan seconds (which
    // must sit on it, alignment >= gridAlignment, 0..1); the tempo's confidence at least
    // gridMinConfidence. A point with no onset within gridHit seconds gets one where the detection
    // function peaks within gridSearch seconds at gridFactor times its local median plus
    // gridThreshold (a candidate), if the points at its position of the beat within the span are
    // played (an onset or a candidate) at a share of at least gridSupport beyond what chance gives
    // halfway between points. gridSupport 0 = off.
    int gridDivisions = 4;
    float gridSupport = 0.6f, gridSpan = 4.0f, gridHit = 0.025f, gridAlignment = 0.5f;
    // A candidate may also be a peak of the hat function (a few wide high bands over a short
    // window: they average a noise's flicker out) at gridHatFactor times its median plus
    // gridHatThreshold; 0 = not.
    float gridHatFactor = 2.0f, gridHatThreshold = 0.03f;
    int hatWindowSize = 512, hatBandsPerOctave = 2, hatReferenceFrames = 3;
    float hatLowHz = 6000.0f;
    float gridMinConfidence = 0.2f, gridSearch = 0.02f, gridFactor = 1.5f, gridThreshold = 0.0015f;
    bool median = true;  // the median of that span instead of its mean: one loud kick does not hide
                         // the soft hats around it

    // bandflux only: the pitch novelty (src/PitchNovelty.h), for the note changes of a held,
    // vibrating lead whose level hardly moves (legato steps, a bowed or blown attack): energy in
    // the long flux's own log bands from pitchLowHz to pitchHighHz that neither the band nor the
    // `pitchNeighbours` each side of it held at any time over the last `pitchSpan` seconds (about
    // one cycle of a 5.5 Hz vibrato; the newest `pitchLag` - 1 frames are left out, as in the
    // flux). What exceeds pitchThreshold is added, times pitchWeight, to the detection function
    // `pitchShift` frames earlier (it peaks later than the flux on a slow attack). The tempo is
    // read without it. pitchWeight 0 = off.
    float pitchWeight = 1.5f;
    float pitchThreshold = 0.005f;
    int pitchShift = 1;
    float pitchLowHz = 110.0f, pitchHighHz = 4000.0f;
    int pitchNeighbours = 1;
    int pitchLag = 2;
    float pitchSpan = 0.15f;

    // aubio methods only. Unset keeps aubio's own default for the method (specflux, for one,
    // whitens and compresses).
    std::optional<bool> adaptiveWhitening = false;  // aubio's per-band spectral whitening
    std::optional<float> compression = 0.0f;        // log compression of the spectrum (lambda); 0 is off
};

}  // namespace sdk::audioanalysis
