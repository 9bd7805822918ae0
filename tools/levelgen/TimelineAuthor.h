#pragma once
// Authored timelines: one row of blocks per Easy note, in patterns that read at a glance (walls
// with a gap, stairs, alternating sides, pairs), with moving and gravity blocks on accents and
// camera shocks on the music's big hits.
#include <string>
#include <vector>

#include "Lanes.h"
#include "SongSource.h"

namespace levelgen {

enum class TimelineStyle {
    Tutorial,  // the first-start song: single blocks, slow, a few moving and gravity blocks
    Standard,
};

struct TimelineNote {
    double order = 0;    // beats from the start of the song
    float velocity = 4;  // editor speed; the scheduler stores it times 1.25
    std::string shock = "None";
    Row row;
};

// Travel time of a line at editor speed `velocity`: from y = 8.5 down to the beat line at -3.5.
double TravelSeconds(float velocity);

// Notes before the first line can reach the beat line are left out, so nothing arrives late.
// Throws std::runtime_error when the result breaks the path rule (a defect of the patterns).
std::vector<TimelineNote> AuthorTimeline(const SongMusic& music, TimelineStyle style);

}  // namespace levelgen
