#pragma once
// What the stage reads of the player's profile: the first-game flag and the chosen skin.
#include <optional>
#include <string>

bool StageFirstTime();
std::string StageCurrentSkin();
// Tests pin these without a profile on the persistent root.
struct StageProfileOverride {
    static inline std::optional<bool> firstTime;
    static inline std::optional<std::string> skin;
};
