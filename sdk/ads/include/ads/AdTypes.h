// The values the ad package hands out: errors with their codes, placements, units and positions.
#pragma once
#include <cstdint>
#include <string>

namespace sdk::ads {

// Error codes of the simulated network. The no-fill and forced show-failure codes the network
// reports are settings (NetworkSettings); these are the defaults and the fixed ones.
namespace ErrorCode {
inline constexpr int NotInitialised = 508;
inline constexpr int NoAdsToShow = 509;  // a show with nothing loaded
inline constexpr int PlacementNotFound = 524;
inline constexpr int AlreadyShowing = 526;
inline constexpr int NoFill = 606;  // a load the network did not fill
}  // namespace ErrorCode

struct AdError {
    int code = 0;
    std::string description;
    std::string ToString() const;  // "509: No ads to show"
};

struct PlacementInfo {
    std::string placementName;
    std::string rewardName;
    std::int32_t rewardAmount = 0;
};

enum class AdUnit { RewardedVideo, Interstitial, Offerwall, Banner };
enum class BannerPosition { TOP = 1, BOTTOM = 2 };

// What the card on the screen is showing.
enum class ShowingKind { None, RewardedVideo, Interstitial };

}  // namespace sdk::ads
