/*
 * Maps difficulty tabs to the names chart tracks carry, and back, through one table.
 */
#include "chart/NoteData.h"

#include <array>

namespace Lumetra::ContentReader {
namespace {
// In enumerator order: the index is the tab's value, so Hard (3) finds "Hard".
constexpr std::array<std::string_view, 5> kTabNames = {"SupperEasy", "Easy", "Medium", "Hard", "Expert"};
}

std::string_view TabName(NoteTab tab) {
    const auto index = static_cast<std::size_t>(tab);
    return index < kTabNames.size() ? kTabNames[index] : std::string_view{};
}

std::optional<NoteTab> TabFromName(std::string_view name) {
    for (std::size_t i = 0; i < kTabNames.size(); ++i)
        if (kTabNames[i] == name) return static_cast<NoteTab>(i);
    return std::nullopt;
}

}  // namespace Lumetra::ContentReader
