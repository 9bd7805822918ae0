#pragma once
// Converts ticks to seconds through a piecewise-constant tempo map.
#include <cstdint>
#include <vector>

#include "midi/Composition.h"

namespace songmaker {

class TempoMap {
public:
    TempoMap(std::uint16_t ticksPerQuarter, std::vector<TempoPoint> points);
    double Seconds(std::uint32_t tick) const;

private:
    struct Segment {
        std::uint32_t tick;
        double bpm;
        double startSeconds;
    };
    std::uint16_t ticksPerQuarter_;
    std::vector<Segment> segments_;
};

}  // namespace songmaker
