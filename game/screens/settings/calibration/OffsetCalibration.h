#pragma once
// The measurement behind the audio-offset calibration: the times the metronome's clicks were
// played and the times the player tapped, on one clock. Each tap is matched to the nearest click
// (one tap per click; a tap further than kMaxDistance from every click is a stray and ignored),
// and the offset is the mean of tap minus click over the matched taps.
#include <optional>
#include <vector>

class OffsetCalibration {
public:
    static constexpr int kBeats = 16;
    static constexpr int kMinTaps = 8;            // fewer matched taps give no result
    static constexpr double kMaxDistance = 0.30;  // seconds

    void Clear();
    void Click(double time);
    void Tap(double time);

    int Clicks() const { return static_cast<int>(clicks_.size()); }
    int MatchedTaps() const;
    // The mean offset in whole milliseconds (positive: the player taps after the click).
    std::optional<int> ResultMs() const;

private:
    std::vector<double> clicks_;
    std::vector<std::optional<double>> taps_;  // per click, the offset of its tap
    std::vector<double> early_;                // taps seen before the click they belong to
};
