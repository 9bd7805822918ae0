#pragma once
// Modifiers of automated levels: lane walks, moving blocks, mirrored pairs, camera shocks and
// speed ramps over ranges of Easy note indices, shaped to the song's sections.
#include <string>
#include <vector>

#include "SongSource.h"

namespace levelgen {

struct Modifier {
    std::string type;  // "ZigZag", "Movable", "DoubleZigZag", "CameraShock", "Finish"
    int from = 0, to = 0;
    int ambience = 0;
    bool movable = false;
    int step = 1;
    float modificationStep = 0;
    float min = 4, max = 4;
    std::string shockLevel = "None";
};

// Every range lies inside the song's Easy notes; speeds never fall from one note to the next.
std::vector<Modifier> PlanSongModifiers(const SongMusic& music, bool hard);

// The own-song level: a cycle of patterns repeated up to kOwnSongNotes notes; the scheduler clips
// the ranges to the song's onsets.
inline constexpr int kOwnSongNotes = 4096;
std::vector<Modifier> PlanOwnSongModifiers();

// The speeds the scheduler derives from `mods` for `count` notes (each note: the one before plus
// the range's step, held inside the range's bounds; notes outside every walk keep 4).
std::vector<float> SimulateSpeeds(const std::vector<Modifier>& mods, int count);

}  // namespace levelgen
