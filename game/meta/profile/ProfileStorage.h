#pragma once
// The profile as stored in the save file, members in stream order. The three optional members
// are missing from records written before they existed; each has its own way in on load.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "meta/profile/ProfileType.h"
#include "meta/profile/ShopStorage.h"

struct ProfileStorage : ProfileType {
    std::string ID = "local";
    bool IsFirstTime = false;
    bool AdvancedModeUnlocked = false;
    std::string CurrentBGM;
    std::int32_t Gem = 0;
    std::vector<std::string> UnlockedSongIDs;
    std::vector<std::string> FavoriteSongIDs;
    std::map<std::string, std::int32_t> Stars;
    std::optional<std::map<std::string, std::int32_t>> HighScore = std::map<std::string, std::int32_t>{};
    std::optional<::ShopStorage> ShopStorage = ::ShopStorage{};
    std::optional<std::vector<std::string>> LocalSongPaths = std::vector<std::string>{};
    std::int32_t UserProgression = 0;
};
