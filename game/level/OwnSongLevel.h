#pragma once
// The notes of an own song's level, made from the onsets the analysis found. One function, so the
// game, the autoplay and `ravlune analyze --json` all give the same level for the same audio.
//
// The analysis hears every attack it can (up to one each 0.1 s); a level with a line for each is
// a wall of lines nobody can read. The level keeps the onsets that matter most: the strongest
// first, those on the song's beat grid before those off it, and never two closer than a gap that
// narrows through the song, so the level starts calm and works harder towards its end.
#include <span>
#include <vector>

#include "audioanalysis/RhythmAnalyzer.h"
#include "chart/NoteData.h"

namespace Ravlune::Level {

struct OwnSongPacing {
    float firstGap = 0.55f;       // seconds between kept notes at the song's start
    float lastGap = 0.30f;        // ... and at its end; the gap narrows linearly in between
    float onGridWindow = 0.035f;  // an onset this close to a grid line counts as on it
    float onBeatWeight = 1.6f;    // priority of an onset on a beat over one off the grid
    float onHalfBeatWeight = 1.25f;
    float accentShare = 0.12f;      // at most this share of kept notes, by priority, shake the stage
    float accentOverMedian = 1.5f;  // ... and only those this many times the median priority
};

// `length` is the clip's length in seconds; onsets past it are dropped. `tempo` (beats per
// minute, 0 = unknown) lays the beat grid; without it only strength and gaps decide. The song's
// accents (its hardest attacks, on the beat first) carry `isShake`, so the stage shakes with them.
std::vector<Lumetra::ContentReader::NoteData> OwnSongLevelNotes(
    std::span<const sdk::audioanalysis::Onset> onsets, float tempo, float length,
    const OwnSongPacing& pacing = {});

// The smallest gap allowed after a note at `time` of a song `length` seconds long.
float OwnSongGapAt(float time, float length, const OwnSongPacing& pacing = {});

// The phase (seconds, in [0, beat)) of the beat grid that the strongest onsets agree on.
float BeatPhase(std::span<const sdk::audioanalysis::Onset> onsets, float beat, float window);

}  // namespace Ravlune::Level
