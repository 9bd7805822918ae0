#pragma once
// The rules a main-timeline level must keep, checked on the loaded scheduler data. Each check
// returns the problems it found, one sentence each; none means the level is sound.
#include <string>
#include <vector>

#include "gameplay/BeatsController.h"

namespace levelcheck {

inline constexpr int kMaxBlockedLanes = 6;
inline constexpr double kLanesPerSecond = 8.0;  // sideways reach of the avatar between rows
inline constexpr int kMinShift = 2;
inline constexpr double kTravelHeight = 12.0;  // from y = 8.5 down to the beat line at -3.5

// Timeline notes: sorted, released in order and not before the start, inside the song, lanes
// 0..9, a block kind for every TypeIndex, speeds 4..7, at most six lanes blocked a row, and a free lane
// within reach.
std::vector<std::string> CheckTimeline(const std::vector<Ravlune::Utils::Note>& timeline, float tempo,
                                       float offset, double songLength);

// Modifier ranges inside [0, noteCount), From <= To, Finish as a single index.
std::vector<std::string> CheckRanges(const std::vector<BeatsController::Modifier>& modifiers, int noteCount);

// Generated speeds 4..7 and release times (note time minus travel) that never go back.
std::vector<std::string> CheckReleaseOrder(const std::vector<BeatsController::AutomatedNoteInfo>& generated,
                                           const std::vector<double>& noteTimes);

}  // namespace levelcheck
