// libFuzzer target: any bytes through the chart reader, for every tab. The reader must never
// crash, and must call exactly one of its two callbacks once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "chart/NoteGeneration.h"

using namespace Lumetra::ContentReader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (int tab = 0; tab <= 4; ++tab) {
        int calls = 0;
        NoteGeneration::GetNotes(
            std::span<const std::uint8_t>(data, size), static_cast<NoteTab>(tab),
            [&](std::vector<NoteData> notes, float tempo) {
                ++calls;
                for (std::size_t i = 1; i < notes.size(); ++i)
                    if (notes[i].timeAppear < notes[i - 1].timeAppear) std::abort();  // must come sorted
                if (!(tempo > 0.0f)) std::abort();
            },
            [&](std::string message) {
                ++calls;
                if (message.empty()) std::abort();
            });
        if (calls != 1) std::abort();
    }
    return 0;
}
