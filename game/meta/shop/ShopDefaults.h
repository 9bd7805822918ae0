#pragma once
// The two items every player owns from the start; the catalogue must hold both.
#include <string_view>

inline constexpr std::string_view DEFAULT_SKIN_ID = "sk01-shiningdot";
inline constexpr std::string_view DEFAULT_THEME_ID = "tm01-midnightmountains";
