#pragma once
// Graphics quality and game mode. Quality is stored by name ("Low", "Medium", "High").
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Fields.h"

namespace Ravlune::Utils {

enum class GameMode : int { Runner = 0, Spawn = 1 };

enum class Quality : int { Low = 1, Medium = 2, High = 3 };

std::string_view QualityName(Quality q);  // "Low", "Medium", "High"; "" for other values
std::optional<Quality> QualityFromName(std::string_view name);

}  // namespace Ravlune::Utils

template <>
struct engine::EnumNames<Ravlune::Utils::Quality> {
    static std::span<const std::pair<std::string_view, int>> Get();
};
template <>
struct engine::EnumNames<Ravlune::Utils::GameMode> {
    static std::span<const std::pair<std::string_view, int>> Get();
};
