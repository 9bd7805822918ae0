#pragma once
// The notes of an own song's level, made from the onsets the analysis found. One function, so the
// game, the autoplay and `ravlune analyze --json` all give the same level for the same audio.
#include <span>
#include <vector>

#include "audioanalysis/RhythmAnalyzer.h"
#include "chart/NoteData.h"

namespace Ravlune::Level {

// `length` is the clip's length in seconds; onsets past it are dropped.
std::vector<Lumetra::ContentReader::NoteData> OwnSongLevelNotes(
    std::span<const sdk::audioanalysis::Onset> onsets, float tempo, float length);

}  // namespace Ravlune::Level
