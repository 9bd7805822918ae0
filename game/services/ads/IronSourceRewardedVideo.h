#pragma once
// The rewarded-video unit over the ad package: keeps the package's last availability report, turns
// its events into the unit's callbacks and one analytics event each ("videoads_*").
#include <optional>
#include <string>
#include <vector>

#include "ads/AdTypes.h"
#include "engine/core/World.h"
#include "services/ServiceInterfaces.h"
#include "services/ads/AdPlacement.h"

namespace Lumetra::Quillon::Core {

class IronSourceRewardedVideo : public engine::Component, public IVideoAds {
    ENGINE_COMPONENT(IronSourceRewardedVideo)
public:
    AdsContext* Context() override;
    bool RewardedVideoAvailability() const override { return availability_; }
    void ShowRewardedVideo() override;
    void ShowRewardedVideo(const AdPlacement& adPlacement);
    std::optional<AdPlacement> GetPlacement(const std::string& placementName) const;

    // Subscribed from the first start until destroyed.
    void Start() override;
    void OnDestroy() override;

    // The package's events.
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const sdk::ads::PlacementInfo& placement);
    void RewardedVideoAdShowFailedEvent(const sdk::ads::AdError& error);
    void RewardedVideoAdClickedEvent(const sdk::ads::PlacementInfo& placement);

private:
    bool availability_ = false;
    std::vector<std::uint64_t> tokens_;
};

}  // namespace Lumetra::Quillon::Core
