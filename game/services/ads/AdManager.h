#pragma once
// The one place the game screens go to for ads: a rewarded video (watched for a benefit) and an
// interstitial (between screens). Static calls with plain callbacks, all on the main thread:
//
//     AdManager::ShowRewardedAd(false, "menu", "get 50 gems", AdContext_Screen::home, -1,
//                               AdContext_Type::Getdiamond, OnSucceeded, OnFailed,
//                               OpenWaitingNotice, CloseWaitingNotice);
//     AdManager::ShowInterstitialAd(isOwnSong, songId, songName, AdContext_Screen::result_game,
//                                   level, OnFinished);
//
// Rewarded: WaitForAdReadyPopup runs at once; then either the video is shown (OnSucceeded when
// the reward is earned, OnFailed when it fails to show, neither when the player closes it early)
// or it did not become ready within 5 s of game time (OnFailed); WaitForAdReadyClose runs right
// after the video was started or OnFailed ran. Interstitial: OnFinished runs once, when it
// closes, fails to show, or at once when none is ready (a load is started then).
// Pending callbacks are single slots: a new request replaces those of an earlier one.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "services/analytics/FirebaseManager.h"

namespace Lumetra::Quillon::Core {
class IInterstitialAds;
class IVideoAds;
}  // namespace Lumetra::Quillon::Core

namespace Talmer::Services {

class AdManager : public engine::Component {
    ENGINE_COMPONENT(AdManager)
public:
    using Callback = std::function<void()>;
    using AdContext_Screen = FirebaseManager::AdContext_Screen;
    using AdContext_Type = FirebaseManager::AdContext_Type;

    static inline AdManager* instance = nullptr;
    static constexpr float WAIT_FOR_AD_READY_TIMEOUT = 5.0f;
    // Game time the latest rewarded request has waited so far.
    static inline float currentTime = 0;

    static inline Callback OnInterstitialAdFinished;
    static inline Callback OnRewardedAdSucceeded;
    static inline Callback OnRewardedAdFailed;

    static void ShowRewardedAd(bool isLocalSong, const std::string& song_id, const std::string& song_name,
                               AdContext_Screen screen, int level, AdContext_Type type, Callback OnSucceeded,
                               Callback OnFailed, Callback WaitForAdReadyPopup, Callback WaitForAdReadyClose);
    static void ShowRewardedAd(Callback OnSucceeded, Callback OnFailed, Callback WaitForAdReadyPopup,
                               Callback WaitForAdReadyClose);
    static void ShowInterstitialAd(bool isLocalSong, const std::string& song_id, const std::string& song_name,
                                   AdContext_Screen screen, int level, Callback OnFinished);
    static void ShowInterstitialAd(Callback OnFinished);

    // The units, fetched from the service container on first use (null without one).
    Lumetra::Quillon::Core::IVideoAds* rewardedAd();
    Lumetra::Quillon::Core::IInterstitialAds* interstitialAd();
    // A rewarded video asked to show and not yet closed or failed.
    bool RewardedVideoShowing() const { return rewardedShowing_; }

    void Awake() override;
    void OnDestroy() override;

private:
    static AdManager* Front();
    static void FillContext(bool rewarded, bool isLocalSong, const std::string& song_id,
                            const std::string& song_name, AdContext_Screen screen, int level,
                            const AdContext_Type* type);
    void RequestRewarded(Callback OnSucceeded, Callback OnFailed, Callback Popup, Callback Close);
    void RequestInterstitial(Callback OnFinished);
    engine::Routine RewardedSequence(Callback OnSucceeded, Callback OnFailed, Callback Popup, Callback Close);
    bool RewardedReady();
    void Unsubscribe();

    // The units' event handlers.
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleUserEarnedReward(const std::string& placement, const std::string& rewardName, int amount);
    void HandleRewardedAdClosed();
    void HandleInterstitialAdLoaded();
    void HandleInterstitialAdFailedToLoad(const std::string& message);
    void HandleInterstitialAdOpened();
    void HandleInterstitialAdClosed();
    void HandleInterstitialAdFailedToShow(const std::string& message);

    engine::Ref<engine::Component> rewardedUnit_, interstitialUnit_;
    std::vector<std::uint64_t> rewardedTokens_, interstitialTokens_;
    bool rewardedShowing_ = false;
    bool loadedOnFetch_ = false;  // the interstitial unit was just fetched and asked to load
};

}  // namespace Talmer::Services
