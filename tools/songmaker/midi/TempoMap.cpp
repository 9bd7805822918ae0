/*
 * Precomputes the start time of each tempo segment, so a lookup needs one binary search and a
 * little arithmetic. The constructor sorts the points and accumulates the times; Seconds only
 * reads them.
 */
#include "midi/TempoMap.h"

#include <algorithm>

namespace songmaker {

TempoMap::TempoMap(std::uint16_t ticksPerQuarter, std::vector<TempoPoint> points)
    : ticksPerQuarter_(ticksPerQuarter) {
    std::stable_sort(points.begin(), points.end(),
                     [](const TempoPoint& a, const TempoPoint& b) { return a.tick < b.tick; });
    // A segment at tick 0 must exist, or Seconds could step before the first one.
    if (points.empty() || points.front().tick != 0) points.insert(points.begin(), TempoPoint{0, 120.0});
    double seconds = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            const auto& prev = segments_.back();
            // At 480 ticks per quarter and 120 BPM, 960 ticks add 960 * 60 / 57600 = 1 second.
            seconds = prev.startSeconds + (points[i].tick - prev.tick) * 60.0 / (prev.bpm * ticksPerQuarter_);
        }
        segments_.push_back({points[i].tick, points[i].bpm, seconds});
    }
}

double TempoMap::Seconds(std::uint32_t tick) const {
    // The segment before the one found governs the tick; of points sharing a tick, the last given
    // wins.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                               [](std::uint32_t t, const Segment& s) { return t < s.tick; });
    const Segment& s = *(it - 1);
    return s.startSeconds + (tick - s.tick) * 60.0 / (s.bpm * ticksPerQuarter_);
}

}  // namespace songmaker
