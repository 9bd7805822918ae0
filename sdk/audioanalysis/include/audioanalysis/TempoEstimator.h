// Song tempo from aubio's beat tracker, folded into one octave so that a tracker locked on
// half or double time still reports the tempo a player counts.
#pragma once

#include <memory>
#include <span>
#include <vector>

namespace sdk::audioanalysis {

// Reported tempos lie in [kMinBpm, 2 * kMinBpm): 85..170 BPM, centred (geometrically) on 120.
inline constexpr double kMinBpm = 85.0;

double FoldTempo(double bpm);

class TempoEstimator {
public:
    explicit TempoEstimator(int sampleRate);
    ~TempoEstimator();
    TempoEstimator(const TempoEstimator&) = delete;
    TempoEstimator& operator=(const TempoEstimator&) = delete;

    void Feed(std::span<const float> mono);
    // Beats per minute from the median interval between the tracked beats; 0 when fewer than
    // four beats were found (silence, a clip of a few seconds).
    double Bpm() const;

private:
    struct Aubio;
    std::unique_ptr<Aubio> aubio_;
    std::vector<float> pending_;
    std::vector<double> beats_;
};

}  // namespace sdk::audioanalysis
