#pragma once
// A placement of the ad package: where an ad is shown and what it rewards.
#include <cstdint>
#include <string>

namespace Lumetra::Quillon::Core {

struct AdPlacement {
    std::string PlacementName;
    std::string RewardName;
    std::int32_t RewardAmount = 0;
};

}  // namespace Lumetra::Quillon::Core
