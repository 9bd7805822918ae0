/*
 * Takes ad requests through static calls, finds or creates the front component, and drives the two
 * ad units through their event lists. A call with song details first writes them into the unit's
 * AdsContext, then joins the plain call, which hands over to the front. Results come back the
 * other way: a unit raises an event, and a handler here logs it and may empty one of the static
 * callback slots. A rewarded request may wait in a coroutine for a video, while an interstitial
 * request is shown or finished within the call. Requests reach units through rewardedAd() and
 * interstitialAd(), which subscribe again when a unit was replaced.
 */
#include "services/ads/AdManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "services/ServiceInterfaces.h"
#include "services/ads/TalmerServices.h"
#include "services/analytics/PlainServices.h"
#include "services/core/Bootstrap.h"

namespace Talmer::Services {

ENGINE_REGISTER_COMPONENT(AdManager)

using Lumetra::Quillon::Core::AdsContext;
using Lumetra::Quillon::Core::Bootstrap;
using Lumetra::Quillon::Core::IInterstitialAds;
using Lumetra::Quillon::Core::IVideoAds;

namespace {

void Log(const std::string& line) { engine::log::Info("[AdManager] " + line); }

std::string Lower(std::string s) {
    // Bytes go through unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Runs a pending callback once: the slot is emptied first, so a callback that makes a new request
// keeps that request's callbacks.
void RunOnce(AdManager::Callback& slot) {
    AdManager::Callback callback = std::exchange(slot, nullptr);
    // An empty slot is normal: the request may have come without a callback, or an earlier event
    // already ran it.
    if (callback) callback();
}

template <class Unit>
Unit* UnitOf(const engine::Ref<engine::Component>& ref) {
    // The concrete unit inherits from Component and the interface side by side, so only
    // dynamic_cast can cross between them. Null means the ref is unset, the unit is gone, or it is
    // of another kind.
    engine::Component* c = ref.Get();
    return c ? dynamic_cast<Unit*>(c) : nullptr;
}

}  // namespace

// The instance is read again after Ensure() because Awake is what sets it. The result can still be
// null, so callers check it.
AdManager* AdManager::Front() {
    if (instance) return instance;
    TalmerServices::Ensure();
    return instance;
}

// The latest front to wake takes over. The slots are static and outlive a component, so callbacks
// left from an earlier front are dropped here without being run.
void AdManager::Awake() {
    instance = this;
    OnInterstitialAdFinished = OnRewardedAdSucceeded = OnRewardedAdFailed = nullptr;
}

void AdManager::OnDestroy() {
    Unsubscribe();
    // A front that was already replaced gives back its own subscriptions above, but must not clear
    // the newer front's instance or pending callbacks.
    if (instance != this) return;
    instance = nullptr;
    // The pending callbacks belong to screens of this run of the front.
    OnInterstitialAdFinished = OnRewardedAdSucceeded = OnRewardedAdFailed = nullptr;
}

// Tokens are matched by position, so the indices here must follow the order of the Add calls in
// rewardedAd() and interstitialAd(). The size checks skip a unit that was never subscribed to. If
// a unit is already gone, its callback lists went with it and only the tokens are dropped.
void AdManager::Unsubscribe() {
    if (auto* unit = UnitOf<IVideoAds>(rewardedUnit_); unit && rewardedTokens_.size() == 4) {
        unit->onVideoAdsOpenedEvent.Remove(rewardedTokens_[0]);
        unit->onVideoAdShowFailedEvent.Remove(rewardedTokens_[1]);
        unit->onVideoAdRewardedEvent.Remove(rewardedTokens_[2]);
        unit->onVideoAdsClosedEvent.Remove(rewardedTokens_[3]);
    }
    if (auto* unit = UnitOf<IInterstitialAds>(interstitialUnit_); unit && interstitialTokens_.size() == 5) {
        unit->onInterstitialAdReadyEvent.Remove(interstitialTokens_[0]);
        unit->onInterstitialAdLoadFailedEvent.Remove(interstitialTokens_[1]);
        unit->onInterstitialAdShowSucceededEvent.Remove(interstitialTokens_[2]);
        unit->onInterstitialAdClosedEvent.Remove(interstitialTokens_[3]);
        unit->onInterstitialAdShowFailedEvent.Remove(interstitialTokens_[4]);
    }
    rewardedTokens_.clear();
    interstitialTokens_.clear();
    rewardedUnit_ = {};
    interstitialUnit_ = {};
}

// Returns the subscribed unit while it lives; otherwise asks the container again and subscribes to
// what it gives. A null result leaves nothing cached, so the next call tries again.
IVideoAds* AdManager::rewardedAd() {
    if (auto* unit = UnitOf<IVideoAds>(rewardedUnit_)) return unit;
    auto* unit = Bootstrap::GetService<IVideoAds>();
    auto* component = dynamic_cast<engine::Component*>(unit);
    if (!unit || !component) return nullptr;
    rewardedUnit_ = component;
    // A show on the previous unit can no longer report its end. Left true, the flag would keep
    // RewardedSequence from starting any video on the new unit.
    rewardedShowing_ = false;
    engine::Ref<AdManager> self = this;
    // A braced list is evaluated left to right, which fixes the positions Unsubscribe relies on: 0
    // opened, 1 show failed, 2 rewarded, 3 closed.
    rewardedTokens_ = {
        unit->onVideoAdsOpenedEvent.Add([self] {
            if (auto* m = self.Get()) m->HandleRewardedAdOpening();
        }),
        unit->onVideoAdShowFailedEvent.Add([self](const std::string& message) {
            if (auto* m = self.Get()) m->HandleRewardedAdFailedToShow(message);
        }),
        unit->onVideoAdRewardedEvent.Add(
            [self](const std::string& placement, const std::string& name, int amount) {
                if (auto* m = self.Get()) m->HandleUserEarnedReward(placement, name, amount);
            }),
        unit->onVideoAdsClosedEvent.Add([self] {
            if (auto* m = self.Get()) m->HandleRewardedAdClosed();
        }),
    };
    return unit;
}

IInterstitialAds* AdManager::interstitialAd() {
    if (auto* unit = UnitOf<IInterstitialAds>(interstitialUnit_)) return unit;
    auto* unit = Bootstrap::GetService<IInterstitialAds>();
    auto* component = dynamic_cast<engine::Component*>(unit);
    if (!unit || !component) return nullptr;
    interstitialUnit_ = component;
    engine::Ref<AdManager> self = this;
    interstitialTokens_ = {
        unit->onInterstitialAdReadyEvent.Add([self] {
            if (auto* m = self.Get()) m->HandleInterstitialAdLoaded();
        }),
        unit->onInterstitialAdLoadFailedEvent.Add([self](const std::string& message) {
            if (auto* m = self.Get()) m->HandleInterstitialAdFailedToLoad(message);
        }),
        unit->onInterstitialAdShowSucceededEvent.Add([self] {
            if (auto* m = self.Get()) m->HandleInterstitialAdOpened();
        }),
        unit->onInterstitialAdClosedEvent.Add([self] {
            if (auto* m = self.Get()) m->HandleInterstitialAdClosed();
        }),
        unit->onInterstitialAdShowFailedEvent.Add([self](const std::string& message) {
            if (auto* m = self.Get()) m->HandleInterstitialAdFailedToShow(message);
        }),
    };
    // Asked only after the handlers are in place, so that even an answer given within this call
    // reaches them.
    unit->LoadInterstitial();
    loadedOnFetch_ = true;
    return unit;
}

// ---- requests ------------------------------------------------------------------------------------

void AdManager::FillContext(bool rewarded, bool isLocalSong, const std::string& song_id,
                            const std::string& song_name, AdContext_Screen screen, int level,
                            const AdContext_Type* type) {
    // Fetching the interstitial unit here can already start its first load, before
    // RequestInterstitial runs; loadedOnFetch_ carries that fact over.
    AdManager* front = Front();
    AdsContext* context = nullptr;
    if (front) {
        if (rewarded) {
            if (auto* unit = front->rewardedAd()) context = unit->Context();
        } else if (auto* unit = front->interstitialAd()) {
            context = unit->Context();
        }
    }
    // A missing context costs only the details: the caller goes on to request the ad all the same.
    if (!context) {
        engine::log::Error("[AdManager] AdsContext is null");
        return;
    }
    context->SongId = isLocalSong ? "local_song" : song_id;
    context->SongName = isLocalSong ? "local_song" : song_name;
    context->Screen = FirebaseManager::NameOf(screen);
    context->Level = level;
    // Interstitial requests pass null and leave Type as it was.
    if (type) context->Type = Lower(FirebaseManager::NameOf(*type));
}

void AdManager::ShowRewardedAd(bool isLocalSong, const std::string& song_id, const std::string& song_name,
                               AdContext_Screen screen, int level, AdContext_Type type, Callback OnSucceeded,
                               Callback OnFailed, Callback WaitForAdReadyPopup,
                               Callback WaitForAdReadyClose) {
    Log("ShowRewardedAd()");
    FillContext(true, isLocalSong, song_id, song_name, screen, level, &type);
    ShowRewardedAd(std::move(OnSucceeded), std::move(OnFailed), std::move(WaitForAdReadyPopup),
                   std::move(WaitForAdReadyClose));
}

void AdManager::ShowRewardedAd(Callback OnSucceeded, Callback OnFailed, Callback WaitForAdReadyPopup,
                               Callback WaitForAdReadyClose) {
    AdManager* front = Front();
    if (!front) {
        // No front can be made (no world): the caller still hears the outcome.
        if (WaitForAdReadyPopup) WaitForAdReadyPopup();
        // Same order as in RewardedSequence, so a waiting notice opened by the first callback is
        // closed by the last.
        if (OnFailed) OnFailed();
        if (WaitForAdReadyClose) WaitForAdReadyClose();
        return;
    }
    front->RequestRewarded(std::move(OnSucceeded), std::move(OnFailed), std::move(WaitForAdReadyPopup),
                           std::move(WaitForAdReadyClose));
}

void AdManager::ShowInterstitialAd(bool isLocalSong, const std::string& song_id, const std::string& song_name,
                                   AdContext_Screen screen, int level, Callback OnFinished) {
    Log("ShowInterstitialAd()");
    FillContext(false, isLocalSong, song_id, song_name, screen, level, nullptr);
    ShowInterstitialAd(std::move(OnFinished));
}

void AdManager::ShowInterstitialAd(Callback OnFinished) {
    AdManager* front = Front();
    if (!front) {
        // Finishing at once lets a screen that waits for the ad move on.
        if (OnFinished) OnFinished();
        return;
    }
    front->RequestInterstitial(std::move(OnFinished));
}

void AdManager::RequestRewarded(Callback OnSucceeded, Callback OnFailed, Callback Popup, Callback Close) {
    rewardedAd();
    // The callbacks are copied, not moved, because the fallback below still needs them when no
    // coroutine was started.
    if (StartCoroutine(RewardedSequence(OnSucceeded, OnFailed, Popup, Close)) == 0) {
        // The front's object is inactive, so no wait can run: the request fails at once.
        if (Popup) Popup();
        Log("Rewarded ad is not ready yet");
        if (OnFailed) OnFailed();
        if (Close) Close();
    }
}

// Fetches the unit on each check, so one that appears or is replaced during the wait is picked up.
bool AdManager::RewardedReady() {
    IVideoAds* unit = rewardedAd();
    return unit && unit->RewardedVideoAvailability();
}

// The callbacks are taken by value so that the coroutine owns them across its waits; references
// could outlive the caller's objects.
engine::Routine AdManager::RewardedSequence(Callback OnSucceeded, Callback OnFailed, Callback Popup,
                                            Callback Close) {
    if (Popup) Popup();
    bool ready = RewardedReady();
    if (!ready) {
        // Each request keeps its own clock: two requests waiting together must each wait the
        // full time. The shared currentTime shows the latest request's wait.
        float waited = 0;
        currentTime = 0;
        while (true) {
            co_await engine::WaitForFixedUpdate();
            ready = RewardedReady();
            // Checked before the time is added, so a video that becomes ready on the last step
            // still counts.
            if (ready) break;
            waited += engine::Time::FixedDeltaTime();
            currentTime = waited;
            // The limit itself does not end the wait. With a step of 0.5 s, ten steps give 5.0 and
            // the loop goes on; the eleventh gives 5.5 and ends it.
            if (waited > WAIT_FOR_AD_READY_TIMEOUT) break;
        }
    }
    if (ready) {
        // Both slots are filled before the show, because the unit may report a failure from inside
        // ShowRewardedVideo(). Callbacks still pending from an earlier request are dropped unrun.
        OnRewardedAdSucceeded = std::move(OnSucceeded);
        OnRewardedAdFailed = std::move(OnFailed);
        // A second request while a video is on the screen takes over its outcome; asking the unit
        // again would fail that show and hand this request two outcomes.
        if (!rewardedShowing_) {
            // Set before the call: a failure reported within it clears the flag, and setting it
            // afterwards would undo that.
            rewardedShowing_ = true;
            if (IVideoAds* unit = rewardedAd()) unit->ShowRewardedVideo();
        }
    } else {
        Log("Rewarded ad is not ready yet");
        // Called directly rather than through the slot, so a request that timed out leaves the
        // callbacks of a show in progress alone.
        if (OnFailed) OnFailed();
    }
    // Runs once the show was started, not when the video ends.
    if (Close) Close();
}

void AdManager::RequestInterstitial(Callback OnFinished) {
    IInterstitialAds* unit = interstitialAd();
    if (unit && unit->IsInterstitialReady()) {
        // The load made on fetching is used up by this show. If the flag stayed true, the next
        // request that finds no ad would skip its load.
        loadedOnFetch_ = false;
        // Stored before the show, since a failure may be reported from inside the call.
        OnInterstitialAdFinished = std::move(OnFinished);
        unit->ShowInterstitial();
        return;
    }
    Log("Interstitial is not ready yet");
    // A unit fetched for this request has just been asked to load; asking again would report a
    // second request for the same load.
    if (unit && !std::exchange(loadedOnFetch_, false)) unit->LoadInterstitial();
    // Bypasses the slot, so an interstitial already on the screen keeps its own callback.
    if (OnFinished) OnFinished();
}

// ---- events --------------------------------------------------------------------------------------

void AdManager::HandleRewardedAdOpening() { Log("HandleRewardedAdOpening event received"); }

void AdManager::HandleRewardedAdFailedToShow(const std::string& message) {
    Log("HandleRewardedAdFailedToShow event received with message: " + message);
    // Cleared before the callback runs, so a callback that asks for another video can start it.
    rewardedShowing_ = false;
    if (OnRewardedAdFailed) {
        Log("Calling OnRewardedAdFailed()");
        RunOnce(OnRewardedAdFailed);
    }
}

// The amount and names are only logged; the callback gets none of them. The showing flag stays
// set, because the video is on the screen until the closing event.
void AdManager::HandleUserEarnedReward(const std::string&, const std::string& rewardName, int amount) {
    Log("HandleUserEarnedReward event received for " + std::to_string(amount) + " " + rewardName);
    if (OnRewardedAdSucceeded) {
        Log("Calling OnRewardedAdSucceeded()");
        RunOnce(OnRewardedAdSucceeded);
    }
}

// Runs no callback and leaves the slots filled, so a reward reported after closing still reaches
// its request.
void AdManager::HandleRewardedAdClosed() {
    Log("HandleRewardedAdClosed event received");
    rewardedShowing_ = false;
}

void AdManager::HandleInterstitialAdLoaded() { Log("HandleInterstitialAdLoaded event received"); }

// No callback is run: a request that found no ad was already finished by RequestInterstitial.
void AdManager::HandleInterstitialAdFailedToLoad(const std::string& message) {
    Log("HandleInterstitialAdFailedToLoad event received: " + message);
}

void AdManager::HandleInterstitialAdOpened() { Log("HandleInterstitialAdOpened event received"); }

void AdManager::HandleInterstitialAdClosed() {
    Log("HandleInterstitialAdClosed event received");
    RunOnce(OnInterstitialAdFinished);
}

// Shares its slot with the closing handler: whichever event comes first finishes the request, and
// the other finds the slot empty.
void AdManager::HandleInterstitialAdFailedToShow(const std::string& message) {
    Log("HandleInterstitialAdFailedToShow event received: " + message);
    RunOnce(OnInterstitialAdFinished);
}

}  // namespace Talmer::Services
