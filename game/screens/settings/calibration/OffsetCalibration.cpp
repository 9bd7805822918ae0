#include "screens/settings/calibration/OffsetCalibration.h"

#include <cmath>
#include <limits>

void OffsetCalibration::Clear() {
    clicks_.clear();
    taps_.clear();
    early_.clear();
}

void OffsetCalibration::Click(double time) {
    clicks_.push_back(time);
    taps_.emplace_back();
    // A player who hears early taps a little before the click: taps kept from before it count now.
    std::vector<double> waiting;
    waiting.swap(early_);
    for (double t : waiting) Tap(t);
}

void OffsetCalibration::Tap(double time) {
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < static_cast<int>(clicks_.size()); ++i) {
        const double d = std::fabs(time - clicks_[static_cast<std::size_t>(i)]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    // Before the next click is played, a tap closer to where it will be cannot be matched yet.
    if (best < 0 || (time > clicks_.back() && time - clicks_.back() > kMaxDistance)) {
        if (static_cast<int>(clicks_.size()) < kBeats) early_.push_back(time);
        return;
    }
    if (bestDistance > kMaxDistance) return;
    auto& slot = taps_[static_cast<std::size_t>(best)];
    if (!slot) slot = time - clicks_[static_cast<std::size_t>(best)];
}

int OffsetCalibration::MatchedTaps() const {
    int n = 0;
    for (const auto& t : taps_) n += t ? 1 : 0;
    return n;
}

std::optional<int> OffsetCalibration::ResultMs() const {
    const int n = MatchedTaps();
    if (n < kMinTaps) return std::nullopt;
    double sum = 0;
    for (const auto& t : taps_)
        if (t) sum += *t;
    return static_cast<int>(std::lround(sum / n * 1000.0));
}
