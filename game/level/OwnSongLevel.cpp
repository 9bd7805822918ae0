#include "level/OwnSongLevel.h"

namespace Ravlune::Level {

std::vector<Lumetra::ContentReader::NoteData> OwnSongLevelNotes(
    std::span<const sdk::audioanalysis::Onset> onsets, float /*tempo*/, float length) {
    std::vector<Lumetra::ContentReader::NoteData> notes;
    notes.reserve(onsets.size());
    for (const auto& onset : onsets) {
        // Up to and including the clip's end: an onset in the last block still counts.
        if (onset.timestamp > length + 0.001f) break;
        Lumetra::ContentReader::NoteData n{};
        n.timeAppear = onset.timestamp;
        n.nodeID = static_cast<int>(notes.size());
        notes.push_back(n);
    }
    return notes;
}

}  // namespace Ravlune::Level
