/*
 * Shows rewarded videos through the Mediation package and turns its events into unit callbacks,
 * analytics events and development log lines. Start adds eight handlers and OnDestroy removes them
 * by position. Availability has two sources: listeners read a flag kept from the last availability
 * event, while the show methods ask the package directly. A show's outcome arrives later through
 * the opened, rewarded, closed and show-failed handlers, each of which raises the matching unit
 * callback.
 */
#include "services/ads/IronSourceRewardedVideo.h"

#include "ads/Mediation.h"
#include "services/ads/AdAnalytics.h"
#include "services/analytics/PlainServices.h"
#include "services/core/Bootstrap.h"
#include "services/core/Development.h"

namespace Lumetra::Quillon::Core {

using sdk::ads::AdError;
using sdk::ads::Mediation;
using sdk::ads::PlacementInfo;

namespace {
constexpr const char* kNotAvailable =
    "IronSourceRewardedVideo: the ad package reports no rewarded video available";
}

AdsContext* IronSourceRewardedVideo::Context() { return Bootstrap::GetService<AdsContext>(); }

void IronSourceRewardedVideo::ShowRewardedVideo() {
    // Sent on every call, whether or not a video is available; an unavailable one therefore sends
    // this and then "videoads_show_notready".
    LogVideoAds("videoads_show_ready");
    // Asked before the show: once a video is shown the package has none loaded, so asking after
    // would report every shown video as not ready.
    bool available = Mediation::IsRewardedVideoAvailable();
    // Shown even when not available, so that the package answers with a show failure.
    Mediation::ShowRewardedVideo();
    if (!available) {
        LogVideoAds("videoads_show_notready");
        Development::Log(kNotAvailable, LogType::Log);
    }
}

// Uses only the placement's name. Unlike the plain overload, it does not call the package when no
// video is available, so no show failure follows from it.
void IronSourceRewardedVideo::ShowRewardedVideo(const AdPlacement& adPlacement) {
    LogVideoAds("videoads_show_ready");
    if (Mediation::IsRewardedVideoAvailable()) {
        Mediation::ShowRewardedVideo(adPlacement.PlacementName);
    } else {
        LogVideoAds("videoads_show_notready");
        Development::Log(kNotAvailable, LogType::Log);
    }
}

std::optional<AdPlacement> IronSourceRewardedVideo::GetPlacement(const std::string& placementName) const {
    auto p = Mediation::GetPlacementInfo(placementName);
    // A name the package does not know gives an empty result, not a placement with blank fields.
    if (!p) return std::nullopt;
    return AdPlacement{p->placementName, p->rewardName, p->rewardAmount};
}

void IronSourceRewardedVideo::Start() {
    Mediation::ShouldTrackNetworkState(true);
    engine::Ref<IronSourceRewardedVideo> self = this;
    // The weak reference is checked on each event, so one that arrives after the unit is gone is
    // dropped.
    auto call = [self](auto method) {
        return [self, method](auto&&... args) {
            if (auto* unit = self.Get()) (unit->*method)(args...);
        };
    };
    auto& e = Mediation::RewardedVideo();
    // OnDestroy removes by these positions, from 0 for opened to 7 for clicked; both lists and the
    // size check there must change together.
    tokens_ = {
        e.opened.Add(call(&IronSourceRewardedVideo::RewardedVideoAdOpenedEvent)),
        e.closed.Add(call(&IronSourceRewardedVideo::RewardedVideoAdClosedEvent)),
        e.availabilityChanged.Add(call(&IronSourceRewardedVideo::RewardedVideoAvailabilityChangedEvent)),
        e.started.Add(call(&IronSourceRewardedVideo::RewardedVideoAdStartedEvent)),
        e.ended.Add(call(&IronSourceRewardedVideo::RewardedVideoAdEndedEvent)),
        e.rewarded.Add(call(&IronSourceRewardedVideo::RewardedVideoAdRewardedEvent)),
        e.showFailed.Add(call(&IronSourceRewardedVideo::RewardedVideoAdShowFailedEvent)),
        e.clicked.Add(call(&IronSourceRewardedVideo::RewardedVideoAdClickedEvent)),
    };
}

void IronSourceRewardedVideo::OnDestroy() {
    // A unit destroyed before its Start has no tokens to give back.
    if (tokens_.size() != 8) return;
    auto& e = Mediation::RewardedVideo();
    e.opened.Remove(tokens_[0]);
    e.closed.Remove(tokens_[1]);
    e.availabilityChanged.Remove(tokens_[2]);
    e.started.Remove(tokens_[3]);
    e.ended.Remove(tokens_[4]);
    e.rewarded.Remove(tokens_[5]);
    e.showFailed.Remove(tokens_[6]);
    e.clicked.Remove(tokens_[7]);
    tokens_.clear();
}

void IronSourceRewardedVideo::RewardedVideoAdOpenedEvent() {
    LogVideoAds("videoads_show");
    onVideoAdsOpenedEvent.Raise();
}

// Sends no analytics event; "videoads_finish" comes from the ended event instead.
void IronSourceRewardedVideo::RewardedVideoAdClosedEvent() { onVideoAdsClosedEvent.Raise(); }

void IronSourceRewardedVideo::RewardedVideoAvailabilityChangedEvent(bool available) {
    // No callback is raised. The ad front polls this flag on each fixed step while a request
    // waits, so a change is seen at its next check. It starts as false, so nothing counts as ready
    // before the first report.
    availability_ = available;
    Development::Log(std::string("IronSourceRewardedVideo: RewardedVideoAvailabilityChangedEvent: ") +
                         (available ? "True" : "False"),
                     LogType::Log);
}

void IronSourceRewardedVideo::RewardedVideoAdStartedEvent() {
    Development::Log("IronSourceRewardedVideo: RewardedVideoAdStartedEvent", LogType::Log);
}

void IronSourceRewardedVideo::RewardedVideoAdEndedEvent() { LogVideoAds("videoads_finish"); }

void IronSourceRewardedVideo::RewardedVideoAdRewardedEvent(const PlacementInfo& placement) {
    Development::Log("IronSourceRewardedVideo: RewardedVideoAdRewardedEvent", LogType::Log);
    // The reward's name and amount are passed on as the package gives them.
    onVideoAdRewardedEvent.Raise(placement.placementName, placement.rewardName, placement.rewardAmount);
}

// Also the answer to a plain show made with no video available. The ad front needs this callback
// to clear its showing flag and run the request's failure callback.
void IronSourceRewardedVideo::RewardedVideoAdShowFailedEvent(const AdError& error) {
    LogVideoAds("videoads_show_failed");
    onVideoAdShowFailedEvent.Raise(error.description);
}

void IronSourceRewardedVideo::RewardedVideoAdClickedEvent(const PlacementInfo&) {
    LogVideoAds("videoads_click");
}

}  // namespace Lumetra::Quillon::Core
