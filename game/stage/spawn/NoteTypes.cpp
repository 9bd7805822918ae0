/*
 * Maps camera-shake levels to the strength passed on as a float, and to the names under which the
 * engine's enum lookup knows them.
 */
#include "stage/spawn/NoteTypes.h"

#include <array>

namespace Ravlune::Utils {

float ShockLevelUtils::ToFloat(ShockLevel level) {
    switch (level) {
        case ShockLevel::Slightly:
            return 2.0f;
        case ShockLevel::Medium:
            return 3.0f;
        case ShockLevel::Hard:
            return 4.0f;
        // Catches None as well as numbers outside the enum, such as 1.
        default:
            return 0.0f;
    }
}

}  // namespace Ravlune::Utils

namespace {
// Must match the enum in names and values; a new level needs an entry here, a larger array size
// and a case in ToFloat. Static storage keeps the returned span valid.
constexpr std::array<std::pair<std::string_view, int>, 4> kShockNames = {
    {{"None", 0}, {"Slightly", 2}, {"Medium", 3}, {"Hard", 4}}};
}

std::span<const std::pair<std::string_view, int>> engine::EnumNames<Ravlune::Utils::ShockLevel>::Get() {
    return kShockNames;
}
