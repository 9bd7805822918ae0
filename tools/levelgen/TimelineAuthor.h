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
    double order = 0;    // beats of the written tempo from the start of the song
    float velocity = 4;  // editor speed; the scheduler stores it times 1.25
    std::string shock = "None";
    Row row;
};

// Travel time of a line at editor speed `velocity`: from y = 8.5 down to the beat line at -3.5.
double TravelSeconds(float velocity);

// The tempo a timeline is written in: the song's own, or 60 when the song changes tempo (orders
// are then seconds, since the scheduler counts beats of one tempo).
double WrittenTempo(const SongMusic& music);

// Notes before the first line can reach the beat line are left out, so nothing arrives late.
// `difficulty` (0 to 1, the song's place in the catalogue) raises the speeds and the work the
// patterns ask. Throws std::runtime_error when the result breaks the path rule (a defect of the
// patterns).
std::vector<TimelineNote> AuthorTimeline(const SongMusic& music, TimelineStyle style, double difficulty = 0);

}  // namespace levelgen
