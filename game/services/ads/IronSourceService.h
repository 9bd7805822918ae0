#pragma once
// The ad package's start-up service: reads the "ironsource" configuration, declares consent and
// starts the package with the rewarded, interstitial, offerwall and banner units. The package's
// events are queued to the main thread (DoOnMainThread), as any package's callbacks are.
#include "engine/core/World.h"
#include "services/ads/IronSourceConfiguration.h"
#include "services/core/ServiceTypes.h"

namespace Lumetra::Quillon::Core {

class IronSourceService : public engine::Component, public IStartup {
    ENGINE_COMPONENT(IronSourceService)
public:
    static constexpr const char* ConfigurationName = "ironsource";
    using ConfigurationType = IronSourceConfiguration;

    void Startup() override;
    void OnApplicationPause(bool paused) override;

    bool started = false;      // the start-up step ran
    bool initialised = false;  // ... and started the package
};

}  // namespace Lumetra::Quillon::Core
