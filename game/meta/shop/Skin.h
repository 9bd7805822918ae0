#pragma once
// One catalogue item; the same record serves for avatar skins and stage themes.
#include <cstdint>
#include <string>

#include "meta/shop/SongStates.h"

struct Skin {
    std::string ID;         // unique across skins and themes
    std::string Name;       // display name
    std::string Avatar;     // resource path of the picture shown in the shop
    std::int32_t Cost = 0;  // price in gems, when Status is LockedByGems
    SongStates Status = SongStates::Unlocked;
    std::string Template;  // resource path of the avatar visual (skin) or background set (theme)
};
