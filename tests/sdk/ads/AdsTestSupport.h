/*
 * Gives the ad tests their engine options, their network settings and two objects that work by
 * scope. Recorder subscribes to the package's events and writes each one as a text line in the
 * order it arrives, which tests compare with the lines they expect. PackageReset shuts the package
 * down when it leaves scope. A test declares the harness first, then PackageReset, and the
 * Recorder after it, so that destruction in reverse unsubscribes the handlers before the shutdown
 * and ends with the engine.
 */
#pragma once
// Set-up of the ad package's tests: a headless engine, the package started with chosen network
// settings, and a record of the events it raised, in order.
#include <string>
#include <vector>

#include "ads/Mediation.h"
#include "engine/testing/Harness.h"

namespace ads_test {

inline engine::testkit::HarnessOptions Options() {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.audio = false;
    return o;
}

// By default every load is filled after one second and an ad lasts five. Fields not set here, such
// as the seed and the failure codes, keep the defaults of NetworkSettings.
inline sdk::ads::NetworkSettings Network(double fillRate = 1, double loadDelay = 1, double adSeconds = 5) {
    sdk::ads::NetworkSettings s;
    s.fillRate = fillRate;
    s.loadDelaySeconds = loadDelay;
    s.adSeconds = adSeconds;
    return s;
}

// Every event of the package as a line: "rewarded", "showFailed 509", ...
class Recorder {
public:
    Recorder() {
        using namespace sdk::ads;
        auto& r = Mediation::RewardedVideo();
        Keep(r.opened, "video.opened");
        Keep(r.closed, "video.closed");
        Keep(r.started, "video.started");
        Keep(r.ended, "video.ended");
        // Each entry pairs a token with the function that removes it, because the events have
        // different types and one list could not otherwise unsubscribe them all.
        tokens_.push_back({[](HandlerToken t) { Mediation::RewardedVideo().availabilityChanged.Remove(t); },
                           r.availabilityChanged.Add([this](bool a) {
                               lines.push_back(std::string("video.available ") + (a ? "true" : "false"));
                           })});
        tokens_.push_back({[](HandlerToken t) { Mediation::RewardedVideo().rewarded.Remove(t); },
                           r.rewarded.Add([this](const PlacementInfo& p) {
                               // Gives for example "video.rewarded DefaultRewardedVideo Gems 1":
                               // placement, reward name and amount.
                               lines.push_back("video.rewarded " + p.placementName + " " + p.rewardName +
                                               " " + std::to_string(p.rewardAmount));
                           })});
        tokens_.push_back(
            {[](HandlerToken t) { Mediation::RewardedVideo().clicked.Remove(t); },
             r.clicked.Add([this](const PlacementInfo&) { lines.push_back("video.clicked"); })});
        tokens_.push_back({[](HandlerToken t) { Mediation::RewardedVideo().showFailed.Remove(t); },
                           r.showFailed.Add([this](const AdError& e) {
                               lines.push_back("video.showFailed " + std::to_string(e.code));
                           })});
        auto& i = Mediation::Interstitial();
        Keep(i.ready, "full.ready");
        Keep(i.showSucceeded, "full.showSucceeded");
        Keep(i.clicked, "full.clicked");
        Keep(i.opened, "full.opened");
        Keep(i.closed, "full.closed");
        tokens_.push_back({[](HandlerToken t) { Mediation::Interstitial().loadFailed.Remove(t); },
                           i.loadFailed.Add([this](const AdError& e) {
                               lines.push_back("full.loadFailed " + std::to_string(e.code));
                           })});
        tokens_.push_back({[](HandlerToken t) { Mediation::Interstitial().showFailed.Remove(t); },
                           i.showFailed.Add([this](const AdError& e) {
                               lines.push_back("full.showFailed " + std::to_string(e.code));
                           })});
        auto& b = Mediation::Banner();
        Keep(b.loaded, "banner.loaded");
        Keep(b.clicked, "banner.clicked");
        tokens_.push_back({[](HandlerToken t) { Mediation::Banner().loadFailed.Remove(t); },
                           b.loadFailed.Add([this](const AdError& e) {
                               lines.push_back("banner.loadFailed " + std::to_string(e.code));
                           })});
    }
    // The handlers hold a pointer to this recorder, so they must be removed before it goes. An
    // event raised later would otherwise write into a dead list.
    ~Recorder() {
        for (auto& [remove, token] : tokens_) remove(token);
    }
    // A copy would share the tokens and remove them a second time, while the handlers went on
    // writing to the first recorder.
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Compares whole lines, so "video.rewarded" without its details matches nothing. It tells
    // neither order nor number; compare lines itself for those.
    bool Has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    // Subscribes to an event without arguments. Both the event's address and the text pointer are
    // kept, so the event must outlive the recorder and the text should be a string literal.
    template <class E>
    void Keep(E& event, const char* line) {
        auto* list = &event;
        tokens_.push_back({[list](sdk::ads::HandlerToken t) { list->Remove(t); },
                           event.Add([this, line] { lines.push_back(line); })});
    }
    std::vector<std::pair<std::function<void(sdk::ads::HandlerToken)>, sdk::ads::HandlerToken>> tokens_;
};

// Shuts the package down when a test ends, so the next one starts from nothing.
struct PackageReset {
    ~PackageReset() { sdk::ads::Mediation::Shutdown(); }
};

}  // namespace ads_test
