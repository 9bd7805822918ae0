#pragma once
// The interfaces by which the game finds its outside services.
#include <map>
#include <string>

namespace Lumetra::Quillon::Core {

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
class IAnalytics {
public:
    virtual ~IAnalytics() = default;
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
};
class IAppsflyerService {
public:
    virtual ~IAppsflyerService() = default;
};

}  // namespace Lumetra::Quillon::Core
