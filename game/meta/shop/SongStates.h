#pragma once
// How a song or a shop item is obtained, or Unlocked once owned. The values are stored and
// compared as numbers, so they never change.
#include <cstdint>

enum class SongStates : std::int32_t {
    LockedByAds = 0,
    LockedByGems = 1,
    Unlocked = 2,
    Hidden = 100,
};
