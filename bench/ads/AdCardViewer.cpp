// The ad card by hand: boots the game as it starts (its first scene and services) and, once the
// ad package has an ad, asks the ad front for a rewarded video or an interstitial, as a screen
// would. In a window the card takes taps (close, or the ad); headless, a screenshot can be taken.
//
//     ad_card_viewer [--kind rewarded|interstitial] [--window 540x960]
//                    [--headless] [--frames 600] [--screenshot card.png --shot-after 1.5]
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "../common/ViewerEngine.h"
#include "ads/Mediation.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Backend.h"
#include "services/ServiceInterfaces.h"
#include "services/ads/AdManager.h"
#include "services/core/Bootstrap.h"

using Talmer::Services::AdManager;

int main(int argc, char** argv) {
    CLI::App app{"Ravlune ad card viewer"};
    std::string kind = "rewarded", window = "540x960", screenshot, dataDir;
    bool headless = false;
    long long frames = -1;
    double shotAfter = 1.5;
    app.add_option("--kind", kind, "rewarded or interstitial")
        ->check(CLI::IsMember({"rewarded", "interstitial"}));
    app.add_option("--window", window, "WIDTHxHEIGHT");
    app.add_flag("--headless", headless, "No window");
    app.add_option("--frames", frames, "Stop after N frames");
    app.add_option("--screenshot", screenshot, "Draw a frame to this PNG file");
    app.add_option("--shot-after", shotAfter, "Seconds after the ad opened to take the screenshot");
    app.add_option("--data-dir", dataDir, "The persistent data folder");
    CLI11_PARSE(app, argc, argv);

    engine::EngineConfig c;
    if (int code = viewer::Configure(window, headless, c)) return code;
    if (int code = viewer::StartEngine(c, dataDir)) return code;
    if (int code = viewer::LoadBootScene()) return code;
    if (headless && frames < 0) frames = 900;
    bool requested = false, opened = false;
    long long openedAt = -1, shotAt = -1;
    for (long long i = 0; frames < 0 || i < frames; ++i) {
        using Lumetra::Quillon::Core::Bootstrap;
        using Lumetra::Quillon::Core::IVideoAds;
        using Screen = Talmer::Services::FirebaseManager::AdContext_Screen;
        using Type = Talmer::Services::FirebaseManager::AdContext_Type;
        if (!requested && i > 30) {
            if (kind == "rewarded") {
                AdManager::ShowRewardedAd(
                    false, "menu", "get 50 gems", Screen::home, -1, Type::Getdiamond,
                    [] { std::printf("reward earned\n"); }, [] { std::printf("no reward: the ad failed\n"); },
                    [] { std::printf("waiting for the ad...\n"); }, [] {});
                requested = true;
            } else if (sdk::ads::Mediation::IsInterstitialReady() || i == 31) {
                // The first request only starts a load; the next one, once loaded, shows it.
                AdManager::ShowInterstitialAd(false, "sg01", "First Light", Screen::result_game, 1,
                                              [] { std::printf("interstitial finished\n"); });
                requested = sdk::ads::Mediation::Showing() != sdk::ads::ShowingKind::None;
            }
        }
        if (!opened && sdk::ads::Mediation::Showing() != sdk::ads::ShowingKind::None) {
            opened = true;
            openedAt = i;
            shotAt = openedAt + static_cast<long long>(shotAfter * 60);
        }
        if (!screenshot.empty() && i == shotAt) engine::Engine::RequestScreenshot(screenshot);
        if (!engine::Engine::RunFrame()) break;
    }
    bool ok = screenshot.empty() || (shotAt >= 0 && engine::Engine::LastScreenshotOk());
    engine::Engine::Shutdown();
    if (!ok) std::fprintf(stderr, "no screenshot: the ad did not open in time\n");
    return ok ? 0 : 1;
}
