// The shop by hand: boots the game as a returning player with some gems and one extra skin, opens
// the shop over the menu as the menu's shop button does, and shows the tab asked for. In a window
// its buttons take taps; a screenshot is taken once the shop has settled.
//
//     shop_viewer [--tab skins|themes] [--gems 420] [--window 540x960] [--headless] [--frames N]
//                 [--screenshot shop.png]
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../common/ViewerEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Backend.h"
#include "meta/profile/Profile.h"
#include "screens/shop/ShopUI.h"

namespace {

void WriteReturningPlayer(const std::string& dataDir, int gems) {
    ProfileContext context;
    context.dataFolder = dataDir;
    ::Profile profile(context);
    profile.SetDefault();
    profile.DefaultShopStorage();
    profile.IsFirstTime = false;
    profile.Gem = gems;
    profile.ShopStorage.UnlockedSkinIDs.push_back("sk05-emberdiamond");
    profile.Save();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Ravlune shop viewer"};
    std::string tab = "skins", window = "540x960", screenshot, dataDir;
    int gems = 420;
    bool headless = false;
    long long frames = -1;
    app.add_option("--tab", tab, "The tab to show")->check(CLI::IsMember({"skins", "themes"}));
    app.add_option("--gems", gems, "The player's gem balance")->check(CLI::Range(0, 100000));
    app.add_option("--window", window, "WIDTHxHEIGHT");
    app.add_flag("--headless", headless, "No window");
    app.add_option("--frames", frames, "Stop after N frames");
    app.add_option("--screenshot", screenshot, "Draw a frame of the shop to this PNG file and stop");
    app.add_option("--data-dir", dataDir, "The persistent data folder (default: a fresh temporary one)");
    CLI11_PARSE(app, argc, argv);

    engine::EngineConfig c;
    if (int code = viewer::Configure(window, headless, c)) return code;
    viewer::DataFolder folder(dataDir, "ravlune-shop");
    if (dataDir.empty()) return 1;
    WriteReturningPlayer(dataDir, gems);
    if (int code = viewer::StartEngine(c, dataDir)) return code;
    if (int code = viewer::LoadBootScene()) return code;
    if (headless && frames < 0) frames = 3000;
    long long openedAt = -1, shotAt = -1;
    bool asked = false;
    for (long long i = 0; frames < 0 || i < frames; ++i) {
        const std::string scene = engine::SceneManager::GetActiveScene().name();
        if (!asked && (scene == "Menu" || scene == "Menu IPad")) {
            engine::SceneManager::LoadSceneAsync("Shop", engine::LoadSceneMode::Additive);
            asked = true;
        }
        ShopUI* shop = engine::World::FindObjectOfType<ShopUI>();
        if (shop && openedAt < 0) openedAt = i;
        if (openedAt >= 0 && i == openedAt + 2 && tab == "themes") shop->SwitchTab(1);
        // The opening animation has ended and the pictures are in.
        if (openedAt >= 0 && i == openedAt + 40) shotAt = i;
        if (!screenshot.empty() && i == shotAt) engine::Engine::RequestScreenshot(screenshot);
        if (!engine::Engine::RunFrame()) break;
        if (!screenshot.empty() && shotAt >= 0 && i > shotAt) break;
    }
    bool ok = screenshot.empty() || (shotAt >= 0 && engine::Engine::LastScreenshotOk());
    engine::Engine::Shutdown();
    if (!ok) std::fprintf(stderr, "no screenshot: the shop did not open\n");
    return ok ? 0 : 1;
}
