// Streaming onset detection over mono PCM. Feed blocks in order; onsets come out in time order,
// a few frames after their time (the peak picker looks ahead). Not thread-safe: one detector per
// analysis.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audioanalysis/AnalysisSettings.h"
#include "audioanalysis/Onset.h"

namespace sdk::audioanalysis {

class AlignedFlux;
class BandFlux;
class PitchNovelty;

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
    // it has decided on to `out`.
    void Feed(std::span<const float> mono, std::vector<Onset>& out);
    // Pads the last partial hop with silence, analyses it and decides the frames still open.
    void Finish(std::vector<Onset>& out);

    // The detection function so far, one value per hop (bandflux only; empty for aubio methods),
    // and its frame rate.
    const std::vector<float>& DetectionFunction() const { return odf_; }
    // The energy rise of a few wide high bands over a short window, aligned with the detection
    // function (empty unless settings.gridHatFactor): where the grid looks for hats under noise.
    const std::vector<float>& HatFunction() const { return hat_; }
    // Per value of the detection function: under the silence gate (never an onset).
    const std::vector<std::uint8_t>& QuietFrames() const { return quiet_; }
    // What the tempo is read from: the detection function without the pitch novelty, whose note
    // changes of a lead on the half-beats made a half-tempo pulse out of songs that had none.
    const std::vector<float>& RhythmFunction() const { return pitch_ ? rhythm_ : odf_; }
    double FrameRate() const;
    // Seconds added to every time: the clip's time of the first sample fed, when a detector
    // analyses a piece of a longer clip.
    void SetTimeOrigin(double seconds) { origin_ = seconds; }

private:
    void ProcessHop(std::vector<Onset>& out);  // aubio methods
    void Combine();
    void PickPeaks(bool final, std::vector<Onset>& out);
    void Emit(double time, float strength, std::vector<Onset>& out);

    struct Aubio;
    std::unique_ptr<Aubio> aubio_;
    std::unique_ptr<BandFlux> flux_;
    std::unique_ptr<AlignedFlux> shortFlux_;
    std::unique_ptr<AlignedFlux> hatFlux_;  // for the grid only (see HatFunction)
    std::vector<float> hat_;
    std::unique_ptr<PitchNovelty> pitch_;
    std::vector<float> pitchValues_;  // the pitch novelty's values not yet combined, one a long frame
    std::vector<float> longValues_;   // the long flux's values not yet combined
    AnalysisSettings settings_;
    int sampleRate_ = 0;
    std::vector<float> pending_;
    std::vector<float> odf_;
    std::vector<float> rhythm_;  // with the pitch novelty on: odf_ without it
    // Frames under the silence gate: never an onset. Gating by the flag, not by zeroing the value,
    // so a tail fading through the gate does not make peaks out of its flicker.
    std::vector<std::uint8_t> quiet_, longQuiet_;
    std::vector<float> local_;  // scratch for the local median
    std::size_t decided_ = 0;   // frames of odf_ the peak picker is done with
    int preMax_ = 0, postMax_ = 0, preAverage_ = 0, postAverage_ = 0;
    std::string error_;
    double lastTime_ = -1e9;
    double origin_ = 0.0;
};

}  // namespace sdk::audioanalysis
