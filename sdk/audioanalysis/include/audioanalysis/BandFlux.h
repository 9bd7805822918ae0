// The onset detection function the analysis picks its onsets from: spectral flux of a
// log-compressed, log-spaced filterbank, each band compared with the loudest of its neighbours a
// few frames earlier. The neighbour maximum lets a vibrato or a pitch bend (energy moving to the
// next band) pass without flux; the log makes a soft note in a quiet passage count like a loud one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace sdk::audioanalysis {

struct BandFluxSettings {
    int windowSize = 2048;     // samples
    int hopSize = 256;         // samples; one detection value per hop
    int bandsPerOctave = 24;   // filterbank resolution
    float lowHz = 30.0f;       // filterbank range
    float highHz = 17000.0f;   //
    float compression = 2e3f;  // log10(1 + compression * magnitude); larger is closer to pure log
    int maxFilterBands = 3;    // width of the maximum over neighbouring bands (odd)
    int lag = 2;               // frames back the spectrum is compared with
    // Frames, ending `lag` back, whose per-band maximum is the reference (1 = the one frame `lag`
    // back): a note's own tremolo or vibrato swell comes back to levels of its last cycle.
    int referenceFrames = 1;
    float silenceDb = -60.0f;  // frames quieter than this give 0
    // Weight of the bands, rising linearly from 1 - tilt (lowest) to 1 + tilt (highest): the
    // high bands carry the attacks of hats and plucks, the low ones most of the noise of a pad.
    float tilt = 0.0f;
    // Per-band floor (0 = none): a band's rise counts only above floorFactor times its own
    // recent mean rise (an average decaying by floorDecay a frame), so bands where noise flickers
    // all the time add less than bands that were still.
    float floorFactor = 0.0f;
    float floorDecay = 0.9f;
};

class BandFlux {
public:
    BandFlux(const BandFluxSettings& settings, int sampleRate);
    ~BandFlux();
    BandFlux(const BandFlux&) = delete;
    BandFlux& operator=(const BandFlux&) = delete;

    bool Valid() const { return valid_; }
    // Appends one value per completed hop of `mono` to `out` (a partial hop waits for more). With
    // `quiet`, a flag per value says the frame is under the silence gate and the value is kept;
    // without, such frames give 0.
    void Feed(std::span<const float> mono, std::vector<float>& out,
              std::vector<std::uint8_t>* quiet = nullptr);
    // Analyses the last partial hop padded with silence.
    void Finish(std::vector<float>& out, std::vector<std::uint8_t>* quiet = nullptr);
    // Value k is that of the window ending at sample (k + 1) * hop.
    double FrameRate() const { return static_cast<double>(sampleRate_) / settings_.hopSize; }
    const BandFluxSettings& Settings() const { return settings_; }
    const std::vector<float>& BandCentresHz() const { return centresHz_; }
    // Called with every frame's log bands (as the flux compares them, one value a band), so
    // other terms share its spectrum; BandCentresHz() says where each band lies.
    void SetBandSink(std::function<void(std::span<const float>)> sink) { sink_ = std::move(sink); }

private:
    void ProcessHop(std::vector<float>& out, std::vector<std::uint8_t>* quiet);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::function<void(std::span<const float>)> sink_;
    std::vector<float> centresHz_;
    BandFluxSettings settings_;
    int sampleRate_ = 0;
    bool valid_ = false;
};

}  // namespace sdk::audioanalysis
