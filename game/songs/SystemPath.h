#pragma once
// Fixed places of the game's song files.
#include <string>
#include <string_view>

struct SystemPath {
    // Prefix of a song's audio among the game's resources.
    static constexpr std::string_view SongResources = "Audio/Songs/";
    // The content server's primary and mirror trees, with a trailing "/"; "" when no content
    // address is set (see songs/download/ContentSettings.h).
    static std::string ServerResources();
    static std::string ServerResourcesMirror();
};
