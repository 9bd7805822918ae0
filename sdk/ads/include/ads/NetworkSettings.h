// How the simulated network behaves. Read from the stored settings (keys below) when the package
// is initialised; tests and tools may also set them directly (Mediation::SetNetworkSettings).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ads/AdTypes.h"

namespace sdk::ads {

struct NetworkSettings {
    // Stored-settings keys (numbers in settings.json); a key that is missing or not a number
    // keeps the default.
    static constexpr const char* kFillRateKey = "AdsFillRate";      // 0..1, chance a load fills
    static constexpr const char* kLoadDelayKey = "AdsLoadDelay";    // seconds from request to answer
    static constexpr const char* kRetryDelayKey = "AdsRetryDelay";  // seconds before a rewarded reload
    static constexpr const char* kAdSecondsKey = "AdsAdSeconds";    // countdown of a shown ad
    static constexpr const char* kNoFillCodeKey = "AdsNoFillCode";  // code of a load that did not fill
    static constexpr const char* kShowFailureCodeKey = "AdsShowFailureCode";  // 0: shows succeed
    static constexpr const char* kSeedKey = "AdsSeed";                        // seed of the fill draws

    double fillRate = 1.0;
    double loadDelaySeconds = 1.5;
    double retryDelaySeconds = 5.0;
    double adSeconds = 5.0;
    int noFillCode = ErrorCode::NoFill;
    int showFailureCode = 0;  // non-zero: every show fails with this code (509, 520, ...)
    std::uint64_t seed = 1;
    std::vector<PlacementInfo> placements{{"DefaultRewardedVideo", "Gems", 1},
                                          {"DefaultInterstitial", "", 0}};

    // The defaults above, overridden by what the stored settings hold; values out of range are
    // clamped (fill rate to 0..1, times to 0..600 s).
    static NetworkSettings FromStore();
    void Clamp();
};

}  // namespace sdk::ads
