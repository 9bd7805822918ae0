// The revive and pause screens by hand: boots the game as it starts, plays a song of the database
// and, a few seconds into the run, ends its lives (the revive offer) or pauses it (the pause
// screen), as the run itself would. In a window the screens take taps and keys; a screenshot can
// be taken a chosen time after the screen opened.
//
//     run_screens_viewer [--screen revive|pause] [--song sg01-firstlight] [--window 540x960]
//                        [--headless] [--frames 900] [--screenshot shot.png --shot-after 2]
//                        [--gems 120] [--resume-after 1.5]
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "../common/ViewerEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Backend.h"
#include "gameplay/GameplayController.h"
#include "meta/components/ProfileComponent.h"
#include "screens/SongLauncher.h"
#include "screens/pause/PauseUI.h"

// Drives the real game one frame at a time through four steps: wait for the boot to reach a menu
// or stage, wait for the chosen song's scene, let the run play, then act on the screen once its
// scene has loaded. Each pass looks at the active scene and the controller, does at most one
// step's work, and then runs a single engine frame, so whatever a step asks for is carried forward
// by the frames after it. The waits are measured in real seconds, while the length of the loop is
// counted in frames. The exit code reports whether a requested screenshot was made.
int main(int argc, char** argv) {
    CLI::App app{"Ravlune revive and pause screens viewer"};
    std::string screen = "revive", song = "sg01-firstlight", window = "540x960", screenshot, dataDir;
    bool headless = false;
    long long frames = -1;
    double shotAfter = 2, playFor = 4, resumeAfter = -1;
    int gems = -1;
    app.add_option("--screen", screen, "revive or pause")->check(CLI::IsMember({"revive", "pause"}));
    app.add_option("--song", song, "The song of the database to play");
    app.add_option("--window", window, "WIDTHxHEIGHT");
    app.add_flag("--headless", headless, "No window");
    app.add_option("--frames", frames, "Stop after N frames");
    app.add_option("--screenshot", screenshot, "Draw a frame to this PNG file");
    app.add_option("--shot-after", shotAfter, "Seconds (real time) after the screen opened to take it");
    app.add_option("--play-for", playFor, "Seconds of the run before the screen opens");
    app.add_option("--resume-after", resumeAfter, "Pause: press resume this many seconds after it opened");
    app.add_option("--gems", gems, "Give the profile this many gems first");
    app.add_option("--data-dir", dataDir, "The persistent data folder");
    CLI11_PARSE(app, argc, argv);

    engine::EngineConfig c;
    if (int code = viewer::Configure(window, headless, c)) return code;
    if (int code = viewer::StartEngine(c, dataDir)) return code;
    if (int code = viewer::LoadBootScene()) return code;
    // Without a window nobody can close the viewer, so an unset count becomes 2400 frames. The
    // steps wait in real seconds: with the defaults a picture needs 1.6 + 4 + 2 = 7.6 seconds
    // beyond the loading, so a small --frames can end the loop first.
    if (headless && frames < 0) frames = 60 * 40;
    enum class Step { Booting, Loading, Playing, Shown } step = Step::Booting;
    engine::Scene bootScene;
    // Negative means not reached yet, for both times.
    double runStart = -1, shownAt = -1;
    bool shot = false, resumed = false;
    const std::string screenScene = screen == "revive" ? "Revive" : "Pause";
    for (long long i = 0; frames < 0 || i < frames; ++i) {
        const std::string active = engine::SceneManager::GetActiveScene().name();
        const double now = engine::Time::RealtimeSinceStartup();
        // Looked up again on each pass, since a scene change can replace the controller and leave
        // an old pointer dangling.
        auto* controller = engine::World::FindObjectOfType<GameplayController>();
        switch (step) {
            case Step::Booting:
                if (active == "InGame" || active.find("Menu") != std::string::npos) {
                    // Kept so the next step can tell the song's scene from this one. The name
                    // would not do, because the boot may itself have ended in an InGame scene with
                    // a controller of its own.
                    bootScene = engine::SceneManager::GetActiveScene();
                    // Sets the balance instead of adding to it: --gems 120 leaves 120 whatever was
                    // there, and 0 is a valid balance.
                    if (auto* p = Ravlune::Components::Profile::Current(); p && gems >= 0) p->Gem = gems;
                    SongLauncher::Start(song, std::string(RAVLUNE_RESOURCE_DIR) + "/../content",
                                        [](std::string e) {
                                            std::fprintf(stderr, "The song could not start: %s\n", e.c_str());
                                            engine::Engine::Quit();
                                        });
                    step = Step::Loading;
                }
                break;
            case Step::Loading:
                if (controller && !(engine::SceneManager::GetActiveScene() == bootScene)) {
                    // Holds the moment the new scene was first seen, until StartGame resets it.
                    // Seen at 10.0, the run starts at about 11.6 and, with --play-for 4, the
                    // screen is asked for at about 15.6.
                    if (runStart < 0) runStart = now;
                    // The first drag would start it once the scene's input protection is over.
                    if (now - runStart >= 1.6) {
                        controller->StartGame();
                        runStart = now;
                        step = Step::Playing;
                    }
                }
                break;
            case Step::Playing:
                if (controller && now - runStart >= playFor) {
                    if (screen == "revive")
                        for (int hit = 0; hit < 5; ++hit) controller->OnDamaged(false);
                    else
                        controller->OnPaused();
                    step = Step::Shown;
                }
                break;
            case Step::Shown:
                // Taken once, when the scene is loaded, so loading time does not count towards
                // --resume-after or --shot-after.
                if (shownAt < 0 && engine::SceneManager::GetSceneByName(screenScene).isLoaded())
                    shownAt = now;
                if (shownAt >= 0 && !resumed && resumeAfter >= 0 && now - shownAt >= resumeAfter) {
                    if (auto* pause = engine::World::FindObjectOfType<PauseUI>()) pause->Unpause();
                    // Set even when no PauseUI was found, so resuming is tried only once.
                    resumed = true;
                }
                // Comes after the resume, so --resume-after 1.5 with --shot-after 2 pictures the
                // game half a second after resuming.
                if (shownAt >= 0 && !shot && !screenshot.empty() && now - shownAt >= shotAfter) {
                    engine::Engine::RequestScreenshot(screenshot);
                    shot = true;
                }
                break;
        }
        if (!engine::Engine::RunFrame()) break;
    }
    // Asked before Shutdown, while the engine still runs. A screen that never loaded leaves shot
    // false, which fails the run only if a screenshot was wanted.
    bool ok = screenshot.empty() || (shot && engine::Engine::LastScreenshotOk());
    engine::Engine::Shutdown();
    if (!ok) std::fprintf(stderr, "no screenshot: the screen did not open in time\n");
    return ok ? 0 : 1;
}
