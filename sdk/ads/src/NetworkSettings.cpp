/*
 * Builds the ad network settings from the engine's settings store, with the struct's own defaults
 * as fallbacks. The numbers are then clamped, rates to 0..1 and times to 0..600 seconds, while the
 * two codes and the seed are taken as stored.
 */
#include "ads/NetworkSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Settings.h"

namespace sdk::ads {

namespace {
double Number(const char* key, double fallback) {
    float v = engine::Settings::GetFloat(key, static_cast<float>(fallback));
    // NaN has to be caught here, because std::clamp would let it through: 1.5 ends as 1.0, but NaN
    // stays NaN.
    return std::isfinite(v) ? v : fallback;
}
}  // namespace

NetworkSettings NetworkSettings::FromStore() {
    NetworkSettings s;
    s.fillRate = Number(kFillRateKey, s.fillRate);
    s.loadDelaySeconds = Number(kLoadDelayKey, s.loadDelaySeconds);
    s.retryDelaySeconds = Number(kRetryDelayKey, s.retryDelaySeconds);
    s.adSeconds = Number(kAdSecondsKey, s.adSeconds);
    s.noFillCode = engine::Settings::GetInt(kNoFillCodeKey, s.noFillCode);
    s.showFailureCode = engine::Settings::GetInt(kShowFailureCodeKey, s.showFailureCode);
    s.seed = static_cast<std::uint64_t>(engine::Settings::GetInt(kSeedKey, static_cast<int>(s.seed)));
    s.Clamp();
    return s;
}

void NetworkSettings::Clamp() {
    constexpr double kMaxSeconds = 600;
    fillRate = std::clamp(fillRate, 0.0, 1.0);
    loadDelaySeconds = std::clamp(loadDelaySeconds, 0.0, kMaxSeconds);
    retryDelaySeconds = std::clamp(retryDelaySeconds, 0.0, kMaxSeconds);
    adSeconds = std::clamp(adSeconds, 0.0, kMaxSeconds);
}

}  // namespace sdk::ads
