/*
 * Turns the tempo events of a conductor track into segments, each holding a start tick, a tempo
 * and the seconds elapsed by that tick. The constructor times each new segment by calling
 * Seconds() on the segments built so far, so events must arrive in ascending tick order. Later
 * lookups binary search for the segment that covers a tick.
 */
#include "chart/TempoMap.h"

#include <algorithm>

namespace Lumetra::ContentReader {

TempoMap::TempoMap(std::uint16_t ticksPerQuarter, const MidiTrack& conductor)
    : ticksPerQuarter_(ticksPerQuarter > 0 ? ticksPerQuarter : 1) {
    segments_.push_back({0, kDefaultMicrosPerQuarter, 0.0});
    for (const MidiEvent& e : conductor.midiEvents) {
        if (e.midiMetaEvent != MidiMetaEventType::Tempo || e.Parameters.size() != 3) continue;
        const std::uint32_t micros =
            (std::uint32_t{e.Parameters[0]} << 16) | (std::uint32_t{e.Parameters[1]} << 8) | e.Parameters[2];
        if (micros == 0) continue;
        if (!hasTempoEvent_) firstMicros_ = micros;
        hasTempoEvent_ = true;
        const std::uint64_t tick = e.deltaTimeFromStart;
        if (segments_.back().tick == tick) {
            segments_.back().microsPerQuarter = micros;  // the later of two changes on one tick wins
            continue;
        }
        const double seconds = Seconds(tick);
        segments_.push_back({tick, micros, seconds});
    }
}

const TempoMap::Segment& TempoMap::SegmentAt(std::uint64_t tick) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                               [](std::uint64_t t, const Segment& s) { return t < s.tick; });
    return *(it - 1);  // the first segment starts at tick 0, so there is always one
}

// With 480 ticks per quarter and 500000 microseconds per quarter, a tick 960 past the segment's
// start adds 960 * 500000 / (480 * 1e6) = 1 second.
double TempoMap::Seconds(std::uint64_t tick) const {
    const Segment& s = SegmentAt(tick);
    return s.seconds + static_cast<double>(tick - s.tick) * s.microsPerQuarter / (ticksPerQuarter_ * 1e6);
}

double TempoMap::BpmAt(std::uint64_t tick) const { return 60e6 / SegmentAt(tick).microsPerQuarter; }

double TempoMap::FirstBpm() const {
    return 60e6 / (hasTempoEvent_ ? firstMicros_ : kDefaultMicrosPerQuarter);
}

}  // namespace Lumetra::ContentReader
