#pragma once
// What the tool derives from one composition, as bytes and text, before anything is written:
// the MIDI source, the level chart, and the onset ground truth.
#include <cstdint>
#include <string>
#include <vector>

#include "charting/TabBuilder.h"
#include "compose/SongPlan.h"
#include "midi/Composition.h"

namespace songmaker {

struct SongFiles {
    Composition song;
    std::vector<ChartTab> tabs;
    std::vector<std::uint8_t> midi;
    std::vector<std::uint8_t> chart;
    std::string onsets;          // one line per note-on: seconds, part, note number, velocity
    double lengthSeconds = 0.0;  // to the end of the last note
};

SongFiles MakeSongFiles(const SongPlan& plan);

}  // namespace songmaker
