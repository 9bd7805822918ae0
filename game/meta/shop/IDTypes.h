#pragma once
// Which catalogue list an ID is asked of.
#include <cstdint>

enum class IDTypes : std::int32_t {
    Skin = 0,
    Theme = 1,
};
