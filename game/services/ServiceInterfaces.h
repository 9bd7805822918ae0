#pragma once
// The interfaces by which the game finds its outside services.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Lumetra::Quillon::Core {

class EngagementContext;

class IBannerAds {
public:
    virtual ~IBannerAds() = default;
};
class IInterstitialAds {
public:
    virtual ~IInterstitialAds() = default;
};
class IVideoAds {
public:
    virtual ~IVideoAds() = default;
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
