// Song tempo from the onset detection function: its autocorrelation, read through a comb over the
// beat and its multiples, then the metrical level a player counts (see EstimateTempo).
#pragma once

#include <memory>
#include <span>
#include <vector>

namespace sdk::audioanalysis {

// Reported tempos lie in [kMinBpm, kMaxBpm).
inline constexpr double kMinBpm = 60.0;
inline constexpr double kMaxBpm = 200.0;

struct TempoEstimate {
    double bpm = 0.0;         // 0 when unknown (silence, a clip of a few seconds, no pulse)
    double confidence = 0.0;  // 0..1: how strongly the detection function repeats at the beat
};

// `odf`: one detection value per frame at `frameRate` frames a second.
TempoEstimate EstimateTempo(std::span<const float> odf, double frameRate);

class BandFlux;

// The same for audio fed in blocks, when no detection function is at hand.
class TempoEstimator {
public:
    explicit TempoEstimator(int sampleRate);
    ~TempoEstimator();
    TempoEstimator(const TempoEstimator&) = delete;
    TempoEstimator& operator=(const TempoEstimator&) = delete;

    void Feed(std::span<const float> mono);
    TempoEstimate Estimate() const;
    double Bpm() const { return Estimate().bpm; }

private:
    std::unique_ptr<BandFlux> flux_;
    std::vector<float> odf_;
};

}  // namespace sdk::audioanalysis
