// Decodes a level chart (docs/chart-format.md) into the timed notes of one difficulty tab.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "chart/NoteData.h"

namespace Lumetra::ContentReader {

class NoteGeneration {
public:
    using NotesCallback = std::function<void(std::vector<NoteData>, float tempo)>;
    using ErrorCallback = std::function<void(std::string)>;

    // Calls exactly one of the two callbacks, once, before returning, on the caller's thread:
    // `callbackNoteData` with the tab's notes sorted by timeAppear and the tempo in beats per
    // minute, or `errorLog` with a message. A chart whose tab has no notes is a success.
    static void GetNotes(std::span<const std::uint8_t> data, NoteTab tab, NotesCallback callbackNoteData,
                         ErrorCallback errorLog);
};

}  // namespace Lumetra::ContentReader
