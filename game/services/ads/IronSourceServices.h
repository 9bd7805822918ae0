#pragma once
// The ad-mediation services: banner, interstitial and rewarded video units and the package's
// start-up service that reads the "ironsource" configuration.
#include <string>

#include "engine/core/World.h"
#include "services/ServiceInterfaces.h"
#include "services/core/ServiceTypes.h"

namespace Lumetra::Quillon::Core {

struct IronSourceConfiguration {
    std::string androidAppKey;
    std::string iosAppKey;
    std::string desktopAppKey;
    bool testSuite = false;
    static void DeclareFields(engine::FieldList<IronSourceConfiguration>& f) {
        f.Add("androidAppKey", &IronSourceConfiguration::androidAppKey)
            .Add("iosAppKey", &IronSourceConfiguration::iosAppKey)
            .Add("desktopAppKey", &IronSourceConfiguration::desktopAppKey)
            .Add("testSuite", &IronSourceConfiguration::testSuite);
    }
};

class IronsourceBanner : public engine::Component, public IBannerAds {
    ENGINE_COMPONENT(IronsourceBanner)
};
class IronSourceInterstitial : public engine::Component, public IInterstitialAds {
    ENGINE_COMPONENT(IronSourceInterstitial)
};
class IronSourceRewardedVideo : public engine::Component, public IVideoAds {
    ENGINE_COMPONENT(IronSourceRewardedVideo)
};
class IronSourceService : public engine::Component, public IStartup {
    ENGINE_COMPONENT(IronSourceService)
public:
    static constexpr const char* ConfigurationName = "ironsource";
    using ConfigurationType = IronSourceConfiguration;
    void Startup() override;
    bool started = false;
};

}  // namespace Lumetra::Quillon::Core
