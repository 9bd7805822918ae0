// Decodes a level chart (docs/chart-format.md) into the timed notes of one difficulty tab.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "chart/NoteData.h"

namespace Lumetra::ContentReader {

// The largest chart file any reader loads; larger ones are refused unread. Real charts are a few
// tens of kilobytes, so this only stops a wrong or hostile file from being read into memory.
inline constexpr std::uint64_t kMaxChartFileBytes = 8u << 20;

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
