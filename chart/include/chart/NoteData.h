// One note of a level and the difficulty tabs of a chart.
#pragma once

#include <optional>
#include <string_view>

namespace Lumetra::ContentReader {

enum class NoteDataType { Single = 0, Multi = 1, Slash = 2, Shake = 3 };

enum class NoteTab { SupperEasy = 0, Easy = 1, Medium = 2, Hard = 3, Expert = 4 };

// How each field is filled from a chart is written down in docs/chart-format.md.
struct NoteData {
    float timeAppear = 0.0f;  // seconds from the start of the song
    int nodeID = 0;           // running index in the sorted list
    float duration = 0.0f;    // seconds from note-on to its note-off
    int stringIndex = 0;      // the MIDI note number, 0..127
    int noteOrder = 0;        // position among the notes starting on the same tick, 0 first
    NoteDataType type = NoteDataType::Single;
    bool isSlash = false;
    bool isShake = false;
    int numberNoteID = 0;  // how many notes start on the same tick (1 for a lone note)
};

// The name a chart's track carries for `tab` ("SupperEasy", "Easy", ...); empty for a value
// outside the enumeration.
std::string_view TabName(NoteTab tab);
std::optional<NoteTab> TabFromName(std::string_view name);

}  // namespace Lumetra::ContentReader
