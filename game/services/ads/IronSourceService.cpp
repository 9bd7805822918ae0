#include "services/ads/IronSourceService.h"

#include "ads/Mediation.h"
#include "services/core/Bootstrap.h"
#include "services/core/ConfigurationService.h"
#include "services/core/Development.h"
#include "services/core/DoOnMainThread.h"

namespace Lumetra::Quillon::Core {

using sdk::ads::AdUnit;
using sdk::ads::Mediation;

void IronSourceService::Startup() {
    started = true;
    auto* configs = Bootstrap::GetService<ConfigurationService>();
    auto config =
        configs ? configs->GetConfiguration<IronSourceService, IronSourceConfiguration>() : std::nullopt;
    if (!config) return;  // the configuration service has logged why; the other services still start
    Mediation::SetDispatcher(
        [](std::function<void()> event) { DoOnMainThread::QueueOnMainThread(std::move(event)); });
    // The asset's consent flag is honoured: a player who has not agreed gets no personalised ads.
    Mediation::SetConsent(config->consent);
#ifndef NDEBUG
    Mediation::SetAdaptersDebug(true);
#endif
    initialised = Mediation::Init(
        config->GetKey(), {AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Offerwall, AdUnit::Banner});
#ifndef NDEBUG
    Mediation::ValidateIntegration();
#endif
    Development::Log(initialised ? "[IronSourceService] the ad package is started"
                                 : "[IronSourceService] the ad package did not start",
                     initialised ? LogType::Log : LogType::Error);
}

void IronSourceService::OnApplicationPause(bool paused) { Mediation::OnApplicationPause(paused); }

}  // namespace Lumetra::Quillon::Core
