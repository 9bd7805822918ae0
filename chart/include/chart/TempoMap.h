// Converts ticks to seconds through every tempo change of the conductor track.
#pragma once

#include <cstdint>
#include <vector>

#include "chart/MidiFile.h"

namespace Lumetra::ContentReader {

inline constexpr std::uint32_t kDefaultMicrosPerQuarter = 500'000;  // 120 BPM until the first tempo event

class TempoMap {
public:
    // `ticksPerQuarter` must be above 0. Tempo events of `conductor` with a payload other than
    // three bytes, or a tempo of zero, are ignored (a zero tempo would stop time).
    TempoMap(std::uint16_t ticksPerQuarter, const MidiTrack& conductor);

    double Seconds(std::uint64_t tick) const;
    // Beats per minute in force at `tick` (a tempo event at that tick counts).
    double BpmAt(std::uint64_t tick) const;
    // The first tempo event's BPM, or 120 when there is none.
    double FirstBpm() const;

private:
    struct Segment {
        std::uint64_t tick;
        std::uint32_t microsPerQuarter;
        double seconds;  // time at `tick`
    };
    const Segment& SegmentAt(std::uint64_t tick) const;

    double ticksPerQuarter_;
    std::vector<Segment> segments_;  // sorted by tick; the first starts at tick 0
    bool hasTempoEvent_ = false;
    std::uint32_t firstMicros_ = kDefaultMicrosPerQuarter;
};

}  // namespace Lumetra::ContentReader
