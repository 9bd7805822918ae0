#pragma once
// The interstitial unit over the ad package: turns the package's events into the unit's callbacks
// and one analytics event each ("fullads_*").
#include <string>
#include <vector>

#include "ads/AdTypes.h"
#include "engine/core/World.h"
#include "services/ServiceInterfaces.h"

namespace Lumetra::Quillon::Core {

class IronSourceInterstitial : public engine::Component, public IInterstitialAds {
    ENGINE_COMPONENT(IronSourceInterstitial)
public:
    AdsContext* Context() override;
    bool IsInterstitialReady() override;
    void LoadInterstitial() override;
    void ShowInterstitial() override;
    void ShowInterstitial(const std::string& placementName);

    // Subscribed while enabled.
    void OnEnable() override;
    void OnDisable() override;

    // The package's events.
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const sdk::ads::AdError& error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(const sdk::ads::AdError& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();

private:
    std::vector<std::uint64_t> tokens_;
};

}  // namespace Lumetra::Quillon::Core
