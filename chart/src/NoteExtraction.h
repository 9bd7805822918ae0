// Pairs a tab track's note-ons with their note-offs and turns them into NoteData.
#pragma once

#include <vector>

#include "chart/MidiFile.h"
#include "chart/NoteData.h"
#include "chart/TempoMap.h"

namespace Lumetra::ContentReader {

struct ExtractedNotes {
    std::vector<NoteData> notes;  // sorted by time
    std::uint64_t firstTick = 0;  // tick of the earliest note, when there is one
};

ExtractedNotes ExtractNotes(const MidiTrack& track, const TempoMap& tempo);

}  // namespace Lumetra::ContentReader
