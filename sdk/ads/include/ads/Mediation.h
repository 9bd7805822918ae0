// The ad-mediation package (a simulated network). Call from the main thread.
//
//     Mediation::SetConsent(true);
//     Mediation::Init("app-key", {AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Banner});
//     Mediation::RewardedVideo().rewarded.Add([](const PlacementInfo& p) { ... });
//     if (Mediation::IsRewardedVideoAvailable()) Mediation::ShowRewardedVideo();
//
// Behaviour: once initialised, the rewarded unit loads by itself and reports availability; an
// interstitial or a banner loads when asked. A load answers after the load delay: filled with the
// fill rate's chance, else "no fill". A shown ad is a full-screen card over everything else with a
// countdown and a close control; the countdown runs in real time (it goes on while the game is
// paused) and stands still while the application is paused. A rewarded video earns its reward when
// the countdown ends; closing it before gives none. Headless, the same card exists (and is drawn
// into screenshots); PressClose and PressAd do what a tap on it does.
//
// Events are handed to the dispatcher (SetDispatcher): the host queues them to its main loop, as
// it would a real package's callbacks. Without one they are raised at once.
#pragma once
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdEvent.h"
#include "ads/AdTypes.h"
#include "ads/NetworkSettings.h"

namespace sdk::ads {

struct RewardedVideoEvents {
    AdEvent<> opened, closed, started, ended;
    AdEvent<bool> availabilityChanged;
    AdEvent<PlacementInfo> rewarded, clicked;
    AdEvent<AdError> showFailed;
};

struct InterstitialEvents {
    AdEvent<> ready, showSucceeded, clicked, opened, closed;
    AdEvent<AdError> loadFailed, showFailed;
};

struct BannerEvents {
    AdEvent<> loaded, clicked, screenPresented, screenDismissed, leftApplication;
    AdEvent<AdError> loadFailed;
};

class Mediation {
public:
    static RewardedVideoEvents& RewardedVideo();
    static InterstitialEvents& Interstitial();
    static BannerEvents& Banner();

    // How events reach their handlers; empty: at once.
    using Dispatcher = std::function<void(std::function<void()>)>;
    static void SetDispatcher(Dispatcher dispatcher);

    static void SetConsent(bool consent);
    static bool Consent();
    static void SetAdaptersDebug(bool enabled);
    static void ShouldTrackNetworkState(bool track);
    // Starts the package for the given units with the network settings of the stored settings.
    // An empty app key is refused (false, logged). A second call starts afresh.
    static bool Init(const std::string& appKey, std::initializer_list<AdUnit> units);
    static bool Init(const std::string& appKey, const std::vector<AdUnit>& units, NetworkSettings settings);
    static bool IsInitialised();
    // Logs which units were initialised and the network's settings.
    static void ValidateIntegration();
    // While paused, loads and the card's countdown stand still.
    static void OnApplicationPause(bool paused);
    // Drops everything (the card, loads, the dispatcher, consent); handlers stay subscribed.
    static void Shutdown();

    static const NetworkSettings& Settings();
    static const PlacementInfo& ShownPlacement();  // of the ad on the card
    // Takes effect from the next load or show.
    static void SetNetworkSettings(NetworkSettings settings);

    // Rewarded video.
    static bool IsRewardedVideoAvailable();
    static void ShowRewardedVideo();
    static void ShowRewardedVideo(const std::string& placementName);
    static std::optional<PlacementInfo> GetPlacementInfo(const std::string& placementName);

    // Interstitial.
    static void LoadInterstitial();
    static bool IsInterstitialReady();
    static void ShowInterstitial();
    static void ShowInterstitial(const std::string& placementName);

    // Banner.
    static void LoadBanner(BannerPosition position);
    static void DisplayBanner();
    static void HideBanner();
    static void DestroyBanner();
    static bool IsBannerShown();  // loaded and displayed
    static BannerPosition CurrentBannerPosition();

    // The card.
    static ShowingKind Showing();
    static double CountdownLeft();  // seconds left on the shown ad's countdown
    static void PressClose();       // the close control
    static void PressAd();          // the ad itself (a click)
    static void PressBanner();

    // Advances loads and the countdown by `seconds` of real time (the package's own object calls
    // it once a frame).
    static void Advance(double seconds);
};

}  // namespace sdk::ads
