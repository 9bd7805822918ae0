#pragma once
// Modifiers of the own-song level (automated: the scheduler draws its lanes from them): lane walks,
// moving blocks, mirrored pairs, camera shocks and speed ramps over ranges of note indices.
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

// The own-song level: a cycle of patterns repeated up to kOwnSongNotes notes; the scheduler clips
// the ranges to the song's onsets.
inline constexpr int kOwnSongNotes = 4096;
std::vector<Modifier> PlanOwnSongModifiers();

}  // namespace levelgen
