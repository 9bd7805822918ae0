/*
 * Passes load and show calls straight to the Mediation package and turns its answers into unit
 * callbacks and analytics events. OnEnable adds seven handlers and keeps their tokens, and
 * OnDisable removes them by position. Readiness is not stored here but asked of the package on
 * each call. Clicks are reported without a callback, and the opened event has no effect.
 */
#include "services/ads/IronSourceInterstitial.h"

#include "ads/Mediation.h"
#include "services/ads/AdAnalytics.h"
#include "services/analytics/PlainServices.h"
#include "services/core/Bootstrap.h"

namespace Lumetra::Quillon::Core {

using sdk::ads::AdError;
using sdk::ads::Mediation;

AdsContext* IronSourceInterstitial::Context() { return Bootstrap::GetService<AdsContext>(); }

bool IronSourceInterstitial::IsInterstitialReady() { return Mediation::IsInterstitialReady(); }

void IronSourceInterstitial::LoadInterstitial() {
    // Reported before the load, so it precedes the result even if the package answers within the
    // call.
    LogFullAds("fullads_request");
    Mediation::LoadInterstitial();
}

void IronSourceInterstitial::ShowInterstitial() { Mediation::ShowInterstitial(); }
void IronSourceInterstitial::ShowInterstitial(const std::string& placementName) {
    Mediation::ShowInterstitial(placementName);
}

void IronSourceInterstitial::OnEnable() {
    // The handlers reach the unit through a weak reference: events queued for the main thread may
    // arrive after the unit is gone.
    engine::Ref<IronSourceInterstitial> self = this;
    auto& e = Mediation::Interstitial();
    // Wraps a method of any parameter list, with or without an AdError, into a handler that does
    // nothing once the unit is gone.
    auto call = [self](auto method) {
        return [self, method](auto&&... args) {
            if (auto* unit = self.Get()) (unit->*method)(args...);
        };
    };
    // OnDisable removes by these positions, so a new event needs a matching index there and a new
    // size in its check.
    tokens_ = {
        e.ready.Add(call(&IronSourceInterstitial::InterstitialAdReadyEvent)),
        e.loadFailed.Add(call(&IronSourceInterstitial::InterstitialAdLoadFailedEvent)),
        e.showSucceeded.Add(call(&IronSourceInterstitial::InterstitialAdShowSucceededEvent)),
        e.showFailed.Add(call(&IronSourceInterstitial::InterstitialAdShowFailedEvent)),
        e.clicked.Add(call(&IronSourceInterstitial::InterstitialAdClickedEvent)),
        e.opened.Add(call(&IronSourceInterstitial::InterstitialAdOpenedEvent)),
        e.closed.Add(call(&IronSourceInterstitial::InterstitialAdClosedEvent)),
    };
}

void IronSourceInterstitial::OnDisable() {
    auto& e = Mediation::Interstitial();
    // Disabling twice, or without a prior enable, finds no tokens and does nothing.
    if (tokens_.size() != 7) return;
    e.ready.Remove(tokens_[0]);
    e.loadFailed.Remove(tokens_[1]);
    e.showSucceeded.Remove(tokens_[2]);
    e.showFailed.Remove(tokens_[3]);
    e.clicked.Remove(tokens_[4]);
    e.opened.Remove(tokens_[5]);
    e.closed.Remove(tokens_[6]);
    tokens_.clear();
}

void IronSourceInterstitial::InterstitialAdReadyEvent() {
    // Raise catches what a handler throws, so the report below is still sent.
    onInterstitialAdReadyEvent.Raise();
    LogFullAds("fullads_request_success");
}

void IronSourceInterstitial::InterstitialAdLoadFailedEvent(const AdError& error) {
    LogFullAds("fullads_request_failed");
    onInterstitialAdLoadFailedEvent.Raise(error.description);
}

void IronSourceInterstitial::InterstitialAdShowSucceededEvent() {
    onInterstitialAdShowSucceededEvent.Raise();
    LogFullAds("fullads_show");
}

void IronSourceInterstitial::InterstitialAdShowFailedEvent(const AdError& error) {
    // 509: there was nothing to show, which the reports count apart from real failures.
    LogFullAds(error.code == sdk::ads::ErrorCode::NoAdsToShow ? "fullads_show_notready"
                                                              : "fullads_show_failed");
    // Listeners get the same callback for both cases; only the report tells them apart.
    onInterstitialAdShowFailedEvent.Raise(error.description);
}

void IronSourceInterstitial::InterstitialAdClickedEvent() { LogFullAds("fullads_click"); }

void IronSourceInterstitial::InterstitialAdOpenedEvent() {}

void IronSourceInterstitial::InterstitialAdClosedEvent() {
    // Reported first, because a listener may request the next ad from its callback, and that
    // request's report would otherwise precede this one.
    LogFullAds("fullads_finish");
    onInterstitialAdClosedEvent.Raise();
}

}  // namespace Lumetra::Quillon::Core
