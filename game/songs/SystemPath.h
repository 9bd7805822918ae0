#pragma once
// Fixed places of the game's song files.
#include <string_view>

struct SystemPath {
    // Prefix of a song's audio among the game's resources.
    static constexpr std::string_view SongResources = "Audio/Songs/";
};
