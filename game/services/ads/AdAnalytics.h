#pragma once
// The ad units' analytics: one event per ad step, tagged with the shared ad context.
#include <string>

namespace Lumetra::Quillon::Core {

// Interstitial events: song_id, song_name, screen, level. Without an analytics service, a warning.
void LogFullAds(const std::string& eventName);
// Rewarded-video events: the same and type. Without an analytics service, an error.
void LogVideoAds(const std::string& eventName);

}  // namespace Lumetra::Quillon::Core
