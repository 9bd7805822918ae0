#pragma once
// Chooses each difficulty tab's notes from the song's own notes. Every note-on time of the song is
// a candidate hit, weighed by what plays there (a crash on a chord change outweighs a hi-hat); each
// section kind gives a tab a budget of notes per bar, so density follows the music (sparse intros
// and breaks, rising builds, full drops), and a minimum gap keeps a tab playable.
#include <cstdint>
#include <string>
#include <vector>

#include "midi/Composition.h"

namespace songmaker {

struct ChartNote {
    std::uint32_t tick = 0;
    std::uint32_t duration = 0;
    std::uint8_t note = 0;
    std::uint8_t velocity = 0;
    std::uint8_t channel = 0;
};

struct ChartTab {
    std::string name;  // "SupperEasy", "Easy", "Medium", "Hard", "Expert"
    double minGapSeconds = 0.0;
    std::vector<ChartNote> notes;  // sorted by tick
};

std::vector<ChartTab> BuildTabs(const Composition& song);

}  // namespace songmaker
