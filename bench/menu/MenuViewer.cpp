// The menu by hand: boots the game as a returning player and, with --walk, taps through it as a
// player would, with real pointer events at the controls' places on screen: buy Starlit Parade
// with gems (it downloads, showing its percentages, then plays), go back, unlock Tidal Rush with
// an ad, go back, and mark Neon Harbor as a favourite. Screenshots of each step go to --shots.
// Without --walk it shows the menu, optionally on a tab, and takes one picture.
//
//     menu_viewer [--window 540x960] [--data-dir D] [--content-url http://127.0.0.1:PORT/]
//                 [--gems 140] [--walk] [--tab 0|1|2] [--shots DIR] [--headless] [--frames N]
//                 [--own-song F.mp3 [--own-stars 2 --own-score 4321]]
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../common/ViewerEngine.h"
#include "ads/NetworkSettings.h"
#include "core/GameContext.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "engine/loop/Engine.h"
#include "gameplay/GameplayController.h"
#include "meta/components/ProfileComponent.h"
#include "meta/profile/Profile.h"
#include "screens/gameover/LevelFinalizer.h"
#include "screens/loading/LoadingUI.h"
#include "screens/menu/MenuUI.h"
#include "screens/messagebox/MessageBoxManager.h"
#include "screens/messagebox/MessageBoxUI.h"
#include "screens/songitem/DataLinker.h"
#include "songs/download/ContentSettings.h"

namespace {

struct OwnSong {
    std::string path;
    int stars = -1, score = 0;  // a finished run of it, as the results screen records one
};

// A returning player's save file, unless the folder has one already.
void EnsureReturningPlayer(const std::string& dataDir, int gems, const OwnSong& own) {
    ProfileContext context;
    context.dataFolder = dataDir;
    ::Profile profile(context);
    if (profile.Decode()) return;
    profile.SetDefault();
    profile.DefaultShopStorage();
    profile.IsFirstTime = false;
    profile.Gem = gems;
    if (!own.path.empty()) profile.LocalSongPaths.push_back(own.path);
    if (!own.path.empty() && own.stars >= 0)
        LevelFinalizer::FinalizeCustomLevel(profile, own.path, own.stars, own.score);
    profile.Save();
}

// A finger on the middle of an object's rectangle, lifted on the next frame.
class Finger {
public:
    void Tap(engine::GameObject* go) {
        auto* rect = go ? go->GetComponent<engine::UIRect>() : nullptr;
        if (!rect) return;
        at_ = rect->PixelRect().Center();
        Push(engine::InputEvent::Kind::PointerDown);
        down_ = true;
    }
    // Called once a frame: a finger put down last frame is lifted.
    void Frame() {
        if (!down_) return;
        Push(engine::InputEvent::Kind::PointerUp);
        down_ = false;
    }

private:
    void Push(engine::InputEvent::Kind kind) {
        engine::InputEvent e;
        e.kind = kind;
        e.position = at_;
        engine::Engine::PushEvent(e);
    }
    engine::Vec2 at_;
    bool down_ = false;
};

DataLinker* Item(const std::string& id) {
    for (DataLinker* d : engine::World::FindObjectsOfType<DataLinker>())
        if (d->SongID == id) return d;
    return nullptr;
}

MessageBoxUI* Box() {
    MessageBoxManager* boxes = MessageBoxManager::Instance();
    if (!boxes) return nullptr;
    for (auto it = boxes->loadedMsgBoxes.rbegin(); it != boxes->loadedMsgBoxes.rend(); ++it)
        if (MessageBoxUI* b = it->Get(); b && !b->IsClosing()) return b;
    return nullptr;
}

bool InMenu() { return engine::SceneManager::GetActiveScene().name().find("Menu") != std::string::npos; }
bool Loaded(const char* scene) { return engine::SceneManager::GetSceneByName(scene).isLoaded(); }

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Ravlune menu viewer"};
    std::string window = "540x960", dataDir, contentUrl, shots = ".";
    bool headless = false, walk = false;
    long long frames = -1;
    int gems = 140, tab = 0;
    OwnSong own;
    app.add_option("--window", window, "WIDTHxHEIGHT");
    app.add_option("--data-dir", dataDir, "The persistent data folder (a returning player is written there)");
    app.add_option("--content-url", contentUrl, "The content server's base address");
    app.add_option("--gems", gems, "Gems of a new returning player");
    app.add_flag("--walk", walk, "Buy, download and play a song, unlock one by an ad, mark a favourite");
    app.add_option("--own-song", own.path, "A new player's own song (an MP3 file)");
    app.add_option("--own-stars", own.stars, "Stars of a finished run of the own song");
    app.add_option("--own-score", own.score, "Score of that run");
    app.add_option("--tab", tab, "Without --walk: the tab to show")->check(CLI::Range(0, 2));
    app.add_option("--shots", shots, "Folder of the screenshots");
    app.add_flag("--headless", headless, "No window");
    app.add_option("--frames", frames, "Stop after N frames");
    CLI11_PARSE(app, argc, argv);
    viewer::DataFolder folder(dataDir, "ravlune-menu-viewer");
    if (dataDir.empty()) return 2;
    EnsureReturningPlayer(dataDir, gems, own);

    engine::EngineConfig c;
    if (int code = viewer::Configure(window, headless, c)) return code;
    if (int code = viewer::StartEngine(c, dataDir)) return code;
    if (!contentUrl.empty()) download::SetContentBaseUrlForThisRun(contentUrl);
    // A short video, so the walk does not wait long for the reward.
    engine::Settings::SetFloat(sdk::ads::NetworkSettings::kAdSecondsKey, 3);
    if (int code = viewer::LoadBootScene()) return code;
    if (frames < 0) frames = 60 * 120;

    auto shot = [&shots](const char* name) {
        engine::Engine::RequestScreenshot((std::filesystem::path(shots) / name).string());
        std::printf("screenshot %s\n", name);
    };
    Finger finger;
    int step = 0;
    double since = 0;  // real time of the step's start
    bool percentShown = false, cardShown = false;
    auto next = [&] {
        ++step;
        since = engine::Time::RealtimeSinceStartup();
    };
    int code = 1;
    for (long long i = 0; i < frames; ++i) {
        finger.Frame();
        const double waited = engine::Time::RealtimeSinceStartup() - since;
        LoadingUI* loading = engine::World::FindObjectOfType<LoadingUI>();
        switch (step) {
            case 0:  // the menu is up and its list started
                if (InMenu() && Item("sg01-firstlight")) next();
                break;
            case 1:
                if (waited < 1.5) break;
                if (!walk) {
                    if (tab != 0) MenuUI::Instance()->SwitchTab(tab);
                    step = 100;
                    since = engine::Time::RealtimeSinceStartup();
                    break;
                }
                shot("menu-states.png");
                finger.Tap(Item("sg06-starlitparade")->PayGemToPlayButton.Get());
                next();
                break;
            case 2:  // paid: it downloads
                if (loading && loading->Progress && !percentShown) {
                    const std::string& p = loading->Progress->text;
                    if (p.size() > 1 && p.back() == '%' && std::atoi(p.c_str()) >= 20) {
                        shot("menu-download.png");
                        std::printf("download at %s\n", p.c_str());
                        percentShown = true;
                    }
                }
                if (engine::SceneManager::GetActiveScene().name() == "InGame") next();
                break;
            case 3:  // playing the bought song
                if (waited < 2.5) break;
                if (auto* controller = engine::World::FindObjectOfType<GameplayController>())
                    controller->StartGame();
                next();
                break;
            case 4:
                if (waited < 3) break;
                shot("menu-bought-song-plays.png");
                GameContext::State()->BackToMenu();
                next();
                break;
            case 5:
                if (InMenu() && Item("sg03-tidalrush") && waited > 1.5) {
                    finger.Tap(Item("sg03-tidalrush")->PlayWithAdButton.Get());
                    next();
                }
                break;
            case 6:  // "Unlock Song": yes
                if (MessageBoxUI* box = Box(); box && waited > 0.8) {
                    shot("menu-unlock-ad-question.png");
                    finger.Tap(box->OkButton.Get());
                    next();
                }
                break;
            case 7:  // the video plays, then the song loads
                if (!cardShown && waited > 2) {
                    shot("menu-unlock-ad-card.png");
                    cardShown = true;
                }
                if (engine::SceneManager::GetActiveScene().name() == "InGame") {
                    GameContext::State()->BackToMenu();
                    next();
                }
                break;
            case 8:
                if (InMenu() && Item("sg04-neonharbor") && waited > 1.5) {
                    finger.Tap(Item("sg04-neonharbor")->FavoriteButton->gameObject());
                    next();
                }
                break;
            case 9:
                if (waited < 0.6) break;
                shot("menu-after-unlocks.png");
                code = percentShown ? 0 : 1;
                if (!percentShown) std::fprintf(stderr, "no download percentage was shown\n");
                step = 101;
                since = engine::Time::RealtimeSinceStartup();
                break;
            case 100:  // the plain view
                if (waited < 0.8) break;
                shot("menu.png");
                code = 0;
                step = 101;
                since = engine::Time::RealtimeSinceStartup();
                break;
            case 101:  // let the picture be written
                if (waited > 0.3) frames = 0;
                break;
        }
        if (!engine::Engine::RunFrame()) break;
    }
    if (step != 101) std::fprintf(stderr, "the walk stopped at step %d\n", step);
    const bool ok = code == 0 && step == 101 && engine::Engine::LastScreenshotOk();
    engine::Engine::Shutdown();
    return ok ? 0 : 1;
}
