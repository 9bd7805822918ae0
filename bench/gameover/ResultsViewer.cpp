// The results screen by hand: boots the game as a returning player, opens a song of the database
// as its song item would, ends the run with the numbers given, and lets the results screen run,
// optionally taking the five-times reward. In a window its buttons take taps; a screenshot can be
// taken while the reward is counted into the balance (with --x5) or once the screen has settled.
//
//     results_viewer [--song sg01-firstlight] [--progress 100] [--lives 5] [--gems 40] [--score 128]
//                    [--x5] [--window 540x960] [--headless] [--frames N] [--screenshot results.png]
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../common/ViewerEngine.h"
#include "ads/NetworkSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Backend.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayModel.h"
#include "gameplay/GameplayView.h"
#include "meta/components/ProfileComponent.h"
#include "screens/SongLauncher.h"
#include "screens/gameover/GameOverView.h"

namespace {

// Drives the real game to its results screen with a small state machine. A default profile with
// 250 gems, no longer marked as first-time, is saved before the engine starts; then each pass of
// the main loop looks at the scene, may advance the step, and runs one frame. The steps go from
// Menu through Run and Results to Done, with Reward in between when the five-times reward is
// taken. Frame numbers noted on the way time the waits and the screenshot, and the exit code tells
// whether the run got as far as asked.
void WriteReturningPlayer(const std::string& dataDir, const std::string& song) {
    ProfileContext context;
    context.dataFolder = dataDir;
    ::Profile profile(context);
    profile.SetDefault();
    profile.DefaultShopStorage();
    profile.IsFirstTime = false;
    profile.CurrentBGM = song;
    profile.Gem = 250;
    profile.Save();
}

std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name(); }

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Ravlune results screen viewer"};
    std::string song = "sg01-firstlight", window = "540x960", screenshot, dataDir;
    float progress = 100;
    int lives = 5, gems = 40, score = 128;
    bool x5 = false, headless = false;
    // Negative means no limit.
    long long frames = -1;
    app.add_option("--song", song, "The song of the database to end a run of");
    app.add_option("--progress", progress, "Percent of the song the run reached")
        ->check(CLI::Range(0.0f, 100.0f));
    app.add_option("--lives", lives, "Lives left (0: a death)")->check(CLI::Range(0, 5));
    app.add_option("--gems", gems, "Gems picked up in the run")->check(CLI::Range(0, 10000));
    app.add_option("--score", score, "The run's score")->check(CLI::NonNegativeNumber);
    app.add_flag("--x5", x5, "Take the five-times reward once the screen has settled");
    app.add_option("--window", window, "WIDTHxHEIGHT");
    app.add_flag("--headless", headless, "No window");
    app.add_option("--frames", frames, "Stop after N frames");
    app.add_option("--screenshot", screenshot, "Draw a frame of the results to this PNG file and stop");
    app.add_option("--data-dir", dataDir, "The persistent data folder (default: a fresh temporary one)");
    CLI11_PARSE(app, argc, argv);

    engine::EngineConfig c;
    if (int code = viewer::Configure(window, headless, c)) return code;
    viewer::DataFolder folder(dataDir, "ravlune-results");
    // The name is empty before DataFolder unless --data-dir was given, so if it is still empty
    // here there is no folder to work in.
    if (dataDir.empty()) return 1;
    // Comes before the engine starts so that the game finds this profile when it boots. It is
    // built from defaults, without loading what a given --data-dir may already hold.
    WriteReturningPlayer(dataDir, song);
    if (int code = viewer::StartEngine(c, dataDir)) return code;
    // A short ad, so the reward is counted soon after the card opens.
    engine::Settings::SetFloat(sdk::ads::NetworkSettings::kAdSecondsKey, 1.5f);
    if (int code = viewer::LoadBootScene()) return code;
    // Without a window nobody can close the viewer, so it gets a limit unless --frames set one.
    if (headless && frames < 0) frames = 3000;
    enum class Step { Menu, Run, Results, Reward, Done } step = Step::Menu;
    // Frame numbers of the events, with -1 for not yet happened.
    long long runOpenedAt = -1, settledAt = -1, shotAt = -1;
    // 0 also stands for not yet taken.
    int balanceAtReward = 0;
    bool failed = false;
    for (long long i = 0; frames < 0 || i < frames; ++i) {
        // Looked up anew each frame, because scene changes create and destroy these objects; the
        // steps below test for null.
        GameOverView* results = engine::World::FindObjectOfType<GameOverView>();
        auto* profile = Ravlune::Components::Profile::Current();
        switch (step) {
            case Step::Menu:
                if (ActiveScene() == "Menu") {
                    // The callback may report an error after this call has returned, so it only
                    // sets a flag, which the loop tests after the switch.
                    SongLauncher::Start(song, RAVLUNE_CONTENT_DIR, [&](std::string e) {
                        std::fprintf(stderr, "the song could not be started: %s\n", e.c_str());
                        failed = true;
                    });
                    step = Step::Run;
                }
                break;
            case Step::Run:
                if (ActiveScene() == "InGame" && runOpenedAt < 0) runOpenedAt = i;
                // Gives the level 90 frames after its scene became active before ending it: opened
                // at frame 200, it is ended at 290.
                if (runOpenedAt >= 0 && i == runOpenedAt + 90) {
                    auto* controller = engine::World::FindObjectOfType<GameplayController>();
                    auto* model = engine::World::FindObjectOfType<GameplayModel>();
                    if (!controller || !model) break;
                    // The numbers go in before either OnGameOver call, so they are in place for
                    // whatever the end of the run reads.
                    controller->GameProgress = progress;
                    model->SetCollectedGems(gems);
                    model->SetScore(score);
                    model->Life = lives;
                    controller->IsGameOver = true;
                    // With lives left the run ends through the view, as a finished level; with
                    // none it ends through the controller, as a death. The controller also serves
                    // when there is no app or view.
                    if (lives > 0 && controller->app() && controller->app()->view)
                        controller->app()->view->OnGameOver();  // the level's end
                    else
                        controller->OnGameOver();
                    step = Step::Results;
                }
                break;
            case Step::Results:
                // Keeps the first frame on which the sequence was done; the next step is taken 40
                // frames later.
                if (results && results->SequenceDone() && settledAt < 0) settledAt = i;
                if (settledAt >= 0 && i == settledAt + 40) {
                    // With no gems there is nothing to multiply, so the reward is passed over and
                    // the screen is shot as it stands.
                    if (x5 && gems > 0) {
                        results->GetX5ByRewardedAd();
                        step = Step::Reward;
                    } else {
                        shotAt = i;
                        step = Step::Done;
                    }
                }
                break;
            case Step::Reward:
                // Takes the balance once, on the first frame that reports the reward, as the base
                // for measuring the count.
                if (results && profile && results->GotX5Reward() && balanceAtReward == 0)
                    balanceAtReward = profile->Gem;
                // Half-way through the count of the reward.
                if (balanceAtReward > 0 && profile && profile->Gem >= balanceAtReward + 2 * gems) {
                    // With 40 gems and a balance of 290 at the reward, this is reached at 370:
                    // five times the gems adds 160 to the 40 already earned, and half of that is
                    // 80.
                    shotAt = i;
                    step = Step::Done;
                }
                break;
            // Nothing more to drive; without a screenshot to take, the game keeps running and the
            // window's buttons can be used.
            case Step::Done:
                break;
        }
        if (failed) break;
        // Requested before RunFrame, so the frame about to run can be the one captured.
        if (!screenshot.empty() && i == shotAt) engine::Engine::RequestScreenshot(screenshot);
        if (!engine::Engine::RunFrame()) break;
        // Runs one more frame after the captured one before leaving: a shot at frame 500 ends the
        // loop after frame 501.
        if (!screenshot.empty() && shotAt >= 0 && i > shotAt) break;
    }
    // Without --screenshot it is enough that the song started; with it, the shot must have been
    // reached and written. The result is read before the engine shuts down.
    bool ok = !failed && (screenshot.empty() || (shotAt >= 0 && engine::Engine::LastScreenshotOk()));
    engine::Engine::Shutdown();
    if (!ok) std::fprintf(stderr, "no screenshot: the results did not get that far\n");
    return ok ? 0 : 1;
}
