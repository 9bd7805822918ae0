// The stage by hand: boots the game as it starts (the first scene, its persistent root and
// services), and once the menu is up opens a stage scene (InGame by default; a first start
// reaches it by itself, as the tutorial). In a window the
// mouse drives the avatar; headless, a scripted sweep drags it, and a screenshot can be taken.
//
//     stage_viewer [--scene InGame] [--window 540x960] [--headless --frames 600 --screenshot shot.png]
//                  [--theme tm04-paperdunes] [--skin sk05-emberdiamond] [--palette 2 | --palette-every 3]
//
// A skin is shown the way the game shows it: the saved profile wears it. The viewer writes it into
// the save of its data folder, a fresh temporary one unless --data-dir names one, so a player's own
// save is never changed by looking at a skin.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Backend.h"
#include "meta/profile/Profile.h"
#include "root/Persistent.h"
#include "stage/StageProfile.h"
#include "stage/background/BackgroundController.h"

namespace {

// Puts the skin on the profile saved in `folder`, keeping everything else the save holds.
void WearInSave(const std::string& folder, const std::string& skin) {
    ProfileContext context;
    context.dataFolder = folder;
    ::Profile profile(context);
    profile.Load();
    profile.ShopStorage.CurrentSkin = skin;
    profile.Save();
}

std::string MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "stage_viewer.XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// Removes the viewer's temporary data folder however the viewer ends.
struct TempFolder {
    std::string path;
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Ravlune stage viewer"};
    std::string scene = "InGame", window = "540x960", screenshot, dataDir;
    bool headless = false;
    long long frames = -1, shotFrame = -1, seed = 1;
    app.add_option("--scene", scene, "The stage scene to open");
    app.add_option("--window", window, "WIDTHxHEIGHT");
    app.add_flag("--headless", headless, "No window; a scripted drag moves the avatar");
    app.add_option("--frames", frames, "Stop after N frames");
    app.add_option("--screenshot", screenshot, "Draw a frame to this PNG file");
    app.add_option("--shot-frame", shotFrame, "The frame to draw (default: the last)");
    app.add_option("--data-dir", dataDir, "The persistent data folder");
    app.add_option("--seed", seed, "Seed of the game's random numbers");
    std::string theme, skin;
    double paletteEvery = 0;
    int palette = -1;
    app.add_option("--palette", palette, "Change to this palette once the stage is up");
    app.add_option("--theme", theme, "Show this theme of the shop catalogue instead of the player's");
    app.add_option("--skin", skin, "Show this skin of the shop catalogue instead of the player's");
    app.add_option("--palette-every", paletteEvery, "Change to the next palette every N seconds");
    CLI11_PARSE(app, argc, argv);
    TempFolder tempFolder;
    if (!skin.empty() && dataDir.empty()) {
        tempFolder.path = MakeTempFolder();
        if (tempFolder.path.empty()) {
            std::fprintf(stderr, "no temporary data folder for the skin\n");
            return 1;
        }
        dataDir = tempFolder.path;
    }

    engine::log::Init("");
    engine::EngineConfig c;
    c.headless = headless;
    if (std::sscanf(window.c_str(), "%dx%d", &c.width, &c.height) != 2) return 2;
    c.resourceDir = RAVLUNE_RESOURCE_DIR;
    c.dataDir = dataDir;
    c.seed = static_cast<std::uint64_t>(seed);
    c.seedGiven = true;
    std::string error;
    if (!engine::Engine::Init(c, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    engine::GraphicsSystem::Install();
    if (!skin.empty()) WearInSave(engine::Platform::PersistentDataPath(), skin);
    std::string err = engine::SceneManager::LoadSceneNow("Boot");
    if (!err.empty()) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    if (headless && frames < 0) frames = 900;
    if (shotFrame < 0) shotFrame = frames - 1;
    bool opened = false;
    long long openedAt = -1;
    for (long long i = 0; frames < 0 || i < frames; ++i) {
        std::string active = engine::SceneManager::GetActiveScene().name();
        // A first start goes straight into the stage (the tutorial); later starts stop at the menu.
        if (!opened && active == scene) {
            opened = true;
            openedAt = i;
        } else if (!opened && active.rfind("Menu", 0) == 0) {
            engine::SceneManager::LoadSceneAsync(scene);
            opened = true;
            openedAt = i;
        }
        if (headless && opened && i > openedAt + 100) {
            // A slow sweep from side to side, as a finger would drag.
            long long t = i - openedAt - 100;
            engine::InputEvent e;
            e.pointerId = 1;
            e.position = {c.width * (0.5f + 0.35f * std::sin(static_cast<float>(t) / 45.0f)),
                          c.height * 0.8f};
            e.kind = t == 1 ? engine::InputEvent::Kind::PointerDown : engine::InputEvent::Kind::PointerMove;
            engine::Engine::Headless()->PushEvent(e);
        }
        if (opened && i == openedAt + 1 && !theme.empty()) {
            std::string path = CatalogueTemplate(theme);
            engine::Prefab prefab = path.empty() ? engine::Prefab{} : engine::Resources::LoadTemplate(path);
            if (!prefab || !Persistent::Instance) {
                std::fprintf(stderr, "no theme %s in the catalogue\n", theme.c_str());
                return 1;
            }
            Persistent::Instance->BuildTheme(prefab);
        }
        if (opened && palette >= 0 && i == openedAt + 2 && Persistent::Instance)
            if (auto* bg = Persistent::Instance->BackgroundController.Get()) bg->ChangePalette(palette);
        // Walks the palettes in order, so every picture of a theme can be looked at.
        if (opened && paletteEvery > 0 && i > openedAt + 1 && Persistent::Instance) {
            long long every = static_cast<long long>(paletteEvery * 60);
            if ((i - openedAt) % every == 0)
                if (auto* bg = Persistent::Instance->BackgroundController.Get())
                    bg->ChangePalette(static_cast<int>((i - openedAt) / every) %
                                      std::max<int>(1, static_cast<int>(bg->ColorPalette.size())));
        }
        if (!screenshot.empty() && i == shotFrame) engine::Engine::RequestScreenshot(screenshot);
        if (!engine::Engine::RunFrame()) break;
    }
    engine::Engine::Shutdown();
    return 0;
}
