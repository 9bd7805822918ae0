/*
 * Translates quality levels to names and back through a fixed table, and gives the engine that
 * table and one for game modes as the enums' name lists.
 */
#include "core/Quality.h"

#include <array>

namespace Ravlune::Utils {

namespace {
// The numbers must equal the enum's values, since the lookups cast between the two.
constexpr std::array<std::pair<std::string_view, int>, 3> kQualities = {
    {{"Low", 1}, {"Medium", 2}, {"High", 3}}};
constexpr std::array<std::pair<std::string_view, int>, 2> kModes = {{{"Runner", 0}, {"Spawn", 1}}};
}  // namespace

std::string_view QualityName(Quality q) {
    for (auto& [name, value] : kQualities)
        if (value == static_cast<int>(q)) return name;
    return {};
}

// The match is exact: "High" is found, "high" gives nullopt.
std::optional<Quality> QualityFromName(std::string_view name) {
    for (auto& [n, value] : kQualities)
        if (n == name) return static_cast<Quality>(value);
    return std::nullopt;
}

}  // namespace Ravlune::Utils

std::span<const std::pair<std::string_view, int>> engine::EnumNames<Ravlune::Utils::Quality>::Get() {
    return Ravlune::Utils::kQualities;
}
std::span<const std::pair<std::string_view, int>> engine::EnumNames<Ravlune::Utils::GameMode>::Get() {
    return Ravlune::Utils::kModes;
}
