#pragma once
// The interfaces by which the game finds its outside services.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "services/ads/AdCallbacks.h"

namespace Lumetra::Quillon::Core {

class EngagementContext;

class AdsContext;

// The banner unit. The game itself shows no banners.
class IBannerAds {
public:
    enum class BannerPosition : std::int32_t { TOP = 1, BOTTOM = 2 };
    virtual ~IBannerAds() = default;
    virtual void LoadBanner(BannerPosition position) = 0;
    virtual void HideBanner() = 0;
    virtual void ShowBanner() = 0;
};

// The interstitial unit: loads on request, shows when ready, and reports each step.
class IInterstitialAds {
public:
    virtual ~IInterstitialAds() = default;
    virtual void LoadInterstitial() = 0;
    virtual void ShowInterstitial() = 0;
    // The shared ad context its analytics events carry; null when the container has none.
    virtual AdsContext* Context() = 0;
    AdCallbacks<std::string> onInterstitialAdLoadFailedEvent;  // the error's description
    AdCallbacks<std::string> onInterstitialAdShowFailedEvent;
    AdCallbacks<> onInterstitialAdShowSucceededEvent;
    AdCallbacks<> onInterstitialAdReadyEvent;
    virtual bool IsInterstitialReady() = 0;
    AdCallbacks<> onInterstitialAdClosedEvent;
};

// The rewarded-video unit: the package keeps a video loaded and reports its availability.
class IVideoAds {
public:
    virtual ~IVideoAds() = default;
    virtual void ShowRewardedVideo() = 0;
    // The last availability the package reported (false until the first report).
    virtual bool RewardedVideoAvailability() const = 0;
    virtual AdsContext* Context() = 0;
    AdCallbacks<> onVideoAdsOpenedEvent;
    AdCallbacks<> onVideoAdsClosedEvent;
    // Placement name, reward name, reward amount.
    AdCallbacks<std::string, std::string, std::int32_t> onVideoAdRewardedEvent;
    AdCallbacks<std::string> onVideoAdShowFailedEvent;  // the error's description
};

// One value of an analytics parameter. `std::monostate` is an absent value: it is skipped.
using AnalyticsValue = std::variant<std::monostate, std::string, std::int32_t, std::int64_t, float, double>;
// An event's parameters, in the order they are sent.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    virtual void LogEvent(const std::string& eventName) = 0;
    // An empty map sends the event without parameters.
    virtual void LogEvent(const std::string& eventName, const AnalyticsParams& param) = 0;
};
class IFirebaseAnalytics {
public:
    virtual ~IFirebaseAnalytics() = default;
};
class IFirebaseMessaging {
public:
    virtual ~IFirebaseMessaging() = default;
};
class IIRemoteRemoteConfig {
public:
    virtual ~IIRemoteRemoteConfig() = default;
};
class IEngagementAnalytics {
public:
    virtual ~IEngagementAnalytics() = default;
    // The one shared context every song event is filled into.
    virtual EngagementContext& Context() = 0;
};
class IAppsflyerService {
public:
    virtual ~IAppsflyerService() = default;
};

}  // namespace Lumetra::Quillon::Core
