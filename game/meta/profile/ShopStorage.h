#pragma once
// The shop state stored in the profile: what the player owns and uses. Skins and themes share
// the one owned list.
#include <string>
#include <vector>

#include "meta/profile/ProfileType.h"

struct ShopStorage : ProfileType {
    std::string ID = "local";
    std::string CurrentSkin;
    std::vector<std::string> UnlockedSkinIDs;
    std::string CurrentTheme;
};
