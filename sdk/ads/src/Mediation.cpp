/*
 * Simulates an ad network as a set of timers over one shared state. Init resets that state and
 * creates the object whose frame update calls Advance; Advance counts down loads, the rewarded
 * retry and the shown ad. Load and show calls only change state and emit events, and the card
 * reads the state back through the getters. State is mostly changed before the matching event goes
 * out, because without a dispatcher handlers run inside the call. Nothing here locks, so all calls
 * belong on one thread.
 */
#include "ads/Mediation.h"

#include <algorithm>
#include <random>

#include "AdCard.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace sdk::ads {

namespace {

// A load goes from Idle to Loading to Ready. It falls back to Idle when it is not filled, or when
// a show uses it up.
enum class LoadState { Idle, Loading, Ready };

struct Load {
    LoadState state = LoadState::Idle;
    // Has meaning only in the Loading state.
    double timer = 0;  // seconds until a load answers
};

// Init and Shutdown reset this by assigning a fresh State, so a new field needs a default value
// here. To outlive Init it must also be copied there.
struct State {
    bool initialised = false, consent = false, adaptersDebug = false, trackNetwork = false, paused = false;
    std::vector<AdUnit> units;
    NetworkSettings settings;
    std::mt19937_64 rng{1};

    Load rewarded, interstitial, banner;
    double rewardedRetry = -1;  // seconds until the rewarded unit loads again; < 0: none due
    // The last value reported through availabilityChanged. It keeps a reload from reporting true
    // twice; IsRewardedVideoAvailable looks at the load itself.
    bool rewardedAvailable = false;
    BannerPosition bannerPosition = BannerPosition::BOTTOM;
    // Whether the banner is wanted on screen, kept apart from its load so it can be hidden and
    // shown again without reloading.
    bool bannerDisplayed = false;

    ShowingKind showing = ShowingKind::None;
    double countdown = 0;
    // Stays set after the card closes, until the next show replaces it.
    PlacementInfo placement;

    engine::Ref<engine::GameObject> object;  // the package's own object: clock and card
};

State& S() {
    static State s;
    return s;
}

// Kept outside State so that the reset in Init does not drop it; only Shutdown clears it.
Mediation::Dispatcher& D() {
    static Mediation::Dispatcher d;
    return d;
}

// The dispatcher may run the closure much later, so the arguments are held by value. The event is
// held by reference, which works because the events passed here are function statics that outlive
// any reset. Handlers that run later see the state of that moment, not of the emit.
template <class... A>
void Emit(const AdEvent<A...>& event, A... args) {
    if (!D()) {
        event.Raise(args...);
        return;
    }
    D()([&event, ... a = std::move(args)] { event.Raise(a...); });
}

// Also false before Init, so callers need no separate check.
bool Has(AdUnit unit) {
    const auto& u = S().units;
    return S().initialised && std::find(u.begin(), u.end(), unit) != u.end();
}

// A draw with the fill rate's chance; the network's own generator, so ads never move the game's.
bool Filled() {
    // Keeps the top 53 of 64 bits, as many as a double holds exactly, and scales them by 2 to the
    // power -53. The result stays below 1, so a fill rate of 1 fills every load and a rate of 0
    // fills none.
    double v = static_cast<double>(S().rng() >> 11) * 0x1.0p-53;  // [0, 1)
    return v < S().settings.fillRate;
}

// The delay is read now, so a later settings change leaves a running load alone. A delay of 0 is
// answered by the next Advance that reaches the load.
void StartLoad(Load& load) {
    load.state = LoadState::Loading;
    load.timer = S().settings.loadDelaySeconds;
}

AdError NoFill() { return {S().settings.noFillCode, "No fill"}; }

void EnsureObject() {
    if (S().object) return;
    engine::GameObject* go = engine::World::CreateGameObject("AdNetwork");
    // The object must outlive scene changes, or loads and the countdown would stop with the scene.
    engine::World::DontDestroyOnLoad(go);
    go->AddComponent<AdCard>();
    S().object = go;
}

// The error that keeps a show from starting, if any.
std::optional<AdError> ShowBlocker(AdUnit unit, const Load& load) {
    // The order of the checks decides which error is reported: a show during another ad gives
    // AlreadyShowing even if nothing is loaded. The forced failure comes last and leaves the load
    // Ready.
    if (!Has(unit)) return AdError{ErrorCode::NotInitialised, "The ad unit is not initialised"};
    if (S().showing != ShowingKind::None)
        return AdError{ErrorCode::AlreadyShowing, "An ad is already showing"};
    if (load.state != LoadState::Ready) return AdError{ErrorCode::NoAdsToShow, "No ads to show"};
    if (S().settings.showFailureCode != 0) return AdError{S().settings.showFailureCode, "Show failed"};
    return std::nullopt;
}

void OpenCard(ShowingKind kind, PlacementInfo placement) {
    EnsureObject();
    S().showing = kind;
    // Copied from the settings at opening. With 0 seconds the next Advance ends the ad as watched.
    S().countdown = S().settings.adSeconds;
    S().placement = std::move(placement);
}

// Ends the shown ad; `watched` when its countdown ran out.
void Finish(bool watched) {
    State& s = S();
    // Cleared before any event goes out, so a handler that runs at once sees no ad showing, and a
    // second PressClose does nothing.
    ShowingKind kind = std::exchange(s.showing, ShowingKind::None);
    s.countdown = 0;
    if (kind == ShowingKind::RewardedVideo) {
        auto& e = Mediation::RewardedVideo();
        if (watched) {
            // The order is ended, rewarded, closed, so a handler of closed can already know
            // whether the reward was earned.
            Emit(e.ended);
            Emit(e.rewarded, s.placement);
        }
        Emit(e.closed);
        // The rewarded unit keeps one video loaded by itself.
        if (s.rewarded.state == LoadState::Idle) StartLoad(s.rewarded);
    } else if (kind == ShowingKind::Interstitial) {
        Emit(Mediation::Interstitial().closed);
    }
}

void AdvanceRewarded(double dt) {
    State& s = S();
    if (!Has(AdUnit::RewardedVideo)) return;
    // Idle with no retry due means the video is on the card; nothing is loaded until Finish starts
    // the next one. Otherwise the retry wait runs first: with the defaults, a load that was not
    // filled is answered again about 5 + 1.5 = 6.5 seconds later.
    if (s.rewarded.state == LoadState::Idle && s.rewardedRetry >= 0) {
        s.rewardedRetry -= dt;
        if (s.rewardedRetry <= 0) {
            s.rewardedRetry = -1;
            StartLoad(s.rewarded);
        }
        // A load started in this step begins counting at the next one.
        return;
    }
    if (s.rewarded.state != LoadState::Loading) return;
    s.rewarded.timer -= dt;
    if (s.rewarded.timer > 0) return;
    if (Filled()) {
        s.rewarded.state = LoadState::Ready;
        if (!s.rewardedAvailable) {
            s.rewardedAvailable = true;
            Emit(Mediation::RewardedVideo().availabilityChanged, true);
        }
    } else {
        // An unfilled rewarded load raises no event; it only schedules the retry.
        s.rewarded.state = LoadState::Idle;
        s.rewardedRetry = s.settings.retryDelaySeconds;
    }
}

// Needs no unit check, since LoadInterstitial starts a load only for an initialised unit. Unlike
// the rewarded unit it does not retry: after no fill it stays Idle until asked again.
void AdvanceInterstitial(double dt) {
    State& s = S();
    if (s.interstitial.state != LoadState::Loading) return;
    s.interstitial.timer -= dt;
    if (s.interstitial.timer > 0) return;
    if (Filled()) {
        // Set before the event, so a handler of ready may show the ad straight away.
        s.interstitial.state = LoadState::Ready;
        Emit(Mediation::Interstitial().ready);
    } else {
        s.interstitial.state = LoadState::Idle;
        Emit(Mediation::Interstitial().loadFailed, NoFill());
    }
}

// Runs whether or not the banner is hidden, so a hidden banner can finish loading.
void AdvanceBanner(double dt) {
    State& s = S();
    if (s.banner.state != LoadState::Loading) return;
    s.banner.timer -= dt;
    if (s.banner.timer > 0) return;
    if (Filled()) {
        s.banner.state = LoadState::Ready;
        Emit(Mediation::Banner().loaded);
    } else {
        s.banner.state = LoadState::Idle;
        Emit(Mediation::Banner().loadFailed, NoFill());
    }
}

}  // namespace

// The event lists live outside State, which is why subscriptions survive both Init and Shutdown.
RewardedVideoEvents& Mediation::RewardedVideo() {
    static RewardedVideoEvents e;
    return e;
}
InterstitialEvents& Mediation::Interstitial() {
    static InterstitialEvents e;
    return e;
}
BannerEvents& Mediation::Banner() {
    static BannerEvents e;
    return e;
}

void Mediation::SetDispatcher(Dispatcher dispatcher) { D() = std::move(dispatcher); }

void Mediation::SetConsent(bool consent) { S().consent = consent; }
bool Mediation::Consent() { return S().consent; }
void Mediation::SetAdaptersDebug(bool enabled) { S().adaptersDebug = enabled; }
void Mediation::ShouldTrackNetworkState(bool track) { S().trackNetwork = track; }

bool Mediation::Init(const std::string& appKey, std::initializer_list<AdUnit> units) {
    return Init(appKey, std::vector<AdUnit>(units), NetworkSettings::FromStore());
}

bool Mediation::Init(const std::string& appKey, const std::vector<AdUnit>& units, NetworkSettings settings) {
    State& s = S();
    if (appKey.empty()) {
        engine::log::Error("[Ads] Init refused: the app key is empty");
        return false;
    }
    // Must come before the state is replaced, because the only reference to the old object is held
    // there. An ad on the card is dropped without a closed event.
    if (s.object) engine::World::DestroyImmediate(s.object.Get());
    // Consent, debugging and tracking are given before Init and survive it.
    State fresh;
    fresh.consent = s.consent;
    fresh.adaptersDebug = s.adaptersDebug;
    fresh.trackNetwork = s.trackNetwork;
    s = std::move(fresh);
    settings.Clamp();
    s.settings = std::move(settings);
    // The same seed gives the same row of fill draws, handed out in the order in which loads are
    // answered.
    s.rng.seed(s.settings.seed);
    s.units = units;
    s.initialised = true;
    EnsureObject();
    // Has reads the units and the initialised flag, so both must be set before this.
    if (Has(AdUnit::RewardedVideo)) StartLoad(s.rewarded);
    engine::log::Info("[Ads] initialised with " + std::to_string(units.size()) + " ad units" +
                      (s.consent ? "" : " (no consent: ads are not personalised)"));
    return true;
}

bool Mediation::IsInitialised() { return S().initialised; }

void Mediation::ValidateIntegration() {
    const State& s = S();
    // Indexed by the value of AdUnit, so the order must match that enumeration.
    static constexpr const char* kNames[] = {"rewarded video", "interstitial", "offerwall", "banner"};
    std::string units;
    for (AdUnit u : s.units) units += std::string(units.empty() ? "" : ", ") + kNames[static_cast<int>(u)];
    engine::log::Info(
        "[Ads] integration: " + (s.initialised ? "initialised" : std::string("not initialised")) +
        "; units: " + (units.empty() ? "none" : units) + "; fill rate " +
        std::to_string(s.settings.fillRate) + ", load delay " + std::to_string(s.settings.loadDelaySeconds) +
        " s, ad " + std::to_string(s.settings.adSeconds) + " s");
}

void Mediation::OnApplicationPause(bool paused) { S().paused = paused; }

// Goes further than Init: consent, debugging, tracking and the dispatcher are lost as well.
void Mediation::Shutdown() {
    State& s = S();
    if (s.object) engine::World::DestroyImmediate(s.object.Get());
    s = State{};
    D() = nullptr;
}

const NetworkSettings& Mediation::Settings() { return S().settings; }

// The generator is not reseeded, so a new seed has an effect only when given to Init.
void Mediation::SetNetworkSettings(NetworkSettings settings) {
    settings.Clamp();
    S().settings = std::move(settings);
}

bool Mediation::IsRewardedVideoAvailable() {
    return Has(AdUnit::RewardedVideo) && S().rewarded.state == LoadState::Ready;
}

void Mediation::ShowRewardedVideo() { ShowRewardedVideo("DefaultRewardedVideo"); }

void Mediation::ShowRewardedVideo(const std::string& placementName) {
    State& s = S();
    auto placement = GetPlacementInfo(placementName);
    // A missing placement is reported only when nothing else stops the show.
    std::optional<AdError> error = ShowBlocker(AdUnit::RewardedVideo, s.rewarded);
    if (!error && !placement)
        error = AdError{ErrorCode::PlacementNotFound, "Placement not found: " + placementName};
    if (error) {
        Emit(RewardedVideo().showFailed, *error);
        return;
    }
    // The loaded video is used up at opening, even if it is then closed early.
    s.rewarded.state = LoadState::Idle;
    OpenCard(ShowingKind::RewardedVideo, *placement);
    Emit(RewardedVideo().opened);
    s.rewardedAvailable = false;
    Emit(RewardedVideo().availabilityChanged, false);
    Emit(RewardedVideo().started);
}

// With duplicate names the first placement wins. The result is a copy, so later settings changes
// do not touch it.
std::optional<PlacementInfo> Mediation::GetPlacementInfo(const std::string& placementName) {
    for (const auto& p : S().settings.placements)
        if (p.placementName == placementName) return p;
    return std::nullopt;
}

void Mediation::LoadInterstitial() {
    State& s = S();
    if (!Has(AdUnit::Interstitial)) {
        Emit(Interstitial().loadFailed, AdError{ErrorCode::NotInitialised, "The ad unit is not initialised"});
        return;
    }
    // A request while an ad is loading or ready is ignored without an event.
    if (s.interstitial.state == LoadState::Idle) StartLoad(s.interstitial);  // one load at a time
}

bool Mediation::IsInterstitialReady() {
    return Has(AdUnit::Interstitial) && S().interstitial.state == LoadState::Ready;
}

void Mediation::ShowInterstitial() { ShowInterstitial("DefaultInterstitial"); }

void Mediation::ShowInterstitial(const std::string& placementName) {
    State& s = S();
    auto placement = GetPlacementInfo(placementName);
    std::optional<AdError> error = ShowBlocker(AdUnit::Interstitial, s.interstitial);
    if (!error && !placement)
        error = AdError{ErrorCode::PlacementNotFound, "Placement not found: " + placementName};
    if (error) {
        Emit(Interstitial().showFailed, *error);
        return;
    }
    // No reload follows by itself; the caller must ask for the next interstitial.
    s.interstitial.state = LoadState::Idle;
    OpenCard(ShowingKind::Interstitial, *placement);
    Emit(Interstitial().opened);
    Emit(Interstitial().showSucceeded);
}

void Mediation::LoadBanner(BannerPosition position) {
    State& s = S();
    // Stored first, so a call for a banner that is already loaded just moves it.
    s.bannerPosition = position;
    if (!Has(AdUnit::Banner)) {
        Emit(Banner().loadFailed, AdError{ErrorCode::NotInitialised, "The ad unit is not initialised"});
        return;
    }
    // Asking for a banner also displays it once filled, unless HideBanner is called in the
    // meantime.
    s.bannerDisplayed = true;
    if (s.banner.state == LoadState::Idle) StartLoad(s.banner);
}

void Mediation::DisplayBanner() { S().bannerDisplayed = true; }
void Mediation::HideBanner() { S().bannerDisplayed = false; }
void Mediation::DestroyBanner() {
    // Drops a running load without an event; the position is kept.
    S().banner = Load{};
    S().bannerDisplayed = false;
}
bool Mediation::IsBannerShown() {
    return Has(AdUnit::Banner) && S().banner.state == LoadState::Ready && S().bannerDisplayed;
}

ShowingKind Mediation::Showing() { return S().showing; }
double Mediation::CountdownLeft() { return S().countdown; }
const PlacementInfo& Mediation::ShownPlacement() { return S().placement; }

void Mediation::PressClose() {
    // Closing by hand never earns the reward, because Advance itself ends the ad once the
    // countdown reaches 0.
    if (S().showing != ShowingKind::None) Finish(false);
}

// A click leaves the card open and its countdown running.
void Mediation::PressAd() {
    State& s = S();
    if (s.showing == ShowingKind::RewardedVideo) Emit(RewardedVideo().clicked, s.placement);
    if (s.showing == ShowingKind::Interstitial) Emit(Interstitial().clicked);
}

void Mediation::PressBanner() {
    if (!IsBannerShown()) return;
    Emit(Banner().clicked);
    Emit(Banner().leftApplication);
}

void Mediation::Advance(double seconds) {
    State& s = S();
    // Time that passes while paused is discarded and not made up later.
    if (!s.initialised || s.paused || seconds <= 0) return;
    AdvanceRewarded(seconds);
    AdvanceInterstitial(seconds);
    AdvanceBanner(seconds);
    // Comes after the loads, so a rewarded reload started by Finish does not lose this step from
    // its delay. A step longer than the rest, say 10 seconds with 5 left, still ends the ad just
    // once.
    if (s.showing != ShowingKind::None) {
        s.countdown -= seconds;
        if (s.countdown <= 0) Finish(true);
    }
}

BannerPosition Mediation::CurrentBannerPosition() { return S().bannerPosition; }

}  // namespace sdk::ads
