/*
 * Drives one unattended run as a state machine. Scene-load callbacks carry it from start-up
 * through loading and play to the results, while Update polls the screens within a state and
 * decides when the run is over. A run ends in either WriteResult or Fail; both set Done, mark the
 * run finished and ask the engine to quit, and only Fail sets a non-zero exit code. The
 * measurements come from components added in each gameplay scene, which leave them in static
 * storage for WriteResult to read.
 */
#include "autoplay/AutoplayDirector.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "autoplay/Autoplay.h"
#include "autoplay/LineTiming.h"
#include "autoplay/RunRecord.h"
#include "autoplay/RunWatch.h"
#include "autoplay/SceneLookup.h"
#include "autoplay/StillPlayer.h"
#include "autoplay/WorkMeter.h"
#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/Engine.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayModel.h"
#include "level/ContentReader.h"
#include "meta/components/ProfileComponent.h"
#include "screens/SongLauncher.h"
#include "screens/analyze/AnalyzeUI.h"
#include "screens/browser/OwnSongImport.h"
#include "screens/gameover/GameOverView.h"
#include "screens/messagebox/MessageBoxManager.h"
#include "screens/messagebox/MessageBoxUI.h"
#include "screens/revive/ReviveUI.h"
#include "services/analytics/EngineAnalytics.h"
#include "songs/AudioFileRequest.h"
#include "stage/StageProfile.h"

ENGINE_REGISTER_COMPONENT(AutoplayDirector)

void AutoplayDirector::Start() {
    RunRecord::Clear();
    WorkMeter::Clear();
    // The run spans several scene loads, and the state kept in this object has to outlive each of
    // them.
    engine::World::DontDestroyOnLoad(gameObject());
    engine::SceneManager::SubscribeSceneLoaded(
        engine::Ref<engine::Component>(this),
        [this](engine::Scene s, engine::LoadSceneMode) { OnSceneLoaded(s.name()); });
}

bool AutoplayDirector::WaitingForWorkers() const {
    return (state_ == State::Loading && !ownSong.empty()) || AudioFileRequest::InFlight() > 0;
}

// An endless run never ends by itself: its result is the first pass through the song.
void AutoplayDirector::Update() {
    if (state_ == State::Results) {
        // The results screen finalises the run into the profile and counts the gems into the
        // balance; the result is read once it has finished, as a player would see it.
        auto* results = engine::World::FindObjectOfType<GameOverView>();
        if (!results || !results->SequenceDone() || results->Counting()) return;
        // A picture of the results waits until the last button has grown in.
        const double now = engine::Time::TimeSinceStart();
        if (ShotAtTheEndPending()) {
            // The first frame after counting ends fixes the deadline and later frames only compare
            // with it: settled at 80.0 s, the result is written on the first frame from 80.6 s on.
            if (resultsSettledAt_ < 0) resultsSettledAt_ = now + kResultsSettleSeconds;
            if (now < resultsSettledAt_) return;
        }
        WriteResult();
        return;
    }
    if (state_ == State::Loading && !ownSong.empty()) WatchAnalysis();
    if (state_ != State::Playing) return;
    // Stands before the controller check, whose early return would otherwise skip the answer while
    // no game is started.
    if (reviveOffered_) AnswerRevive();
    auto* controller = FindKept(controller_);
    if (!controller || !controller->IsGameStarted) return;
    const double now = engine::Time::TimeSinceStart();
    // Set once for the whole run, so a gameplay scene reloaded by a revive does not restart the
    // clock. With a start at 12 s and screenshotAt at 30, the picture is requested on the first
    // frame from 42 s on.
    if (startedAt_ < 0) {
        startedAt_ = now;
        RunRecord::Begin(engine::Time::FrameCount());
    }
    if (!shotTaken_ && screenshotAt >= 0 && !screenshotPath.empty() && now - startedAt_ >= screenshotAt) {
        shotTaken_ = true;
        engine::Engine::RequestScreenshot(screenshotPath);
    }
    // This path goes straight from Playing to Done without the results screen, so gemsAfter is
    // read without that screen's count. WriteResult changes the state, which keeps the next frame
    // from writing again.
    if (GameContext::Run().SpeedScale > 1 && controller->GameProgress > 99) WriteResult();
}

void AutoplayDirector::OnSceneLoaded(const std::string& name) {
    switch (state_) {
        case State::WaitingForStart:
            // Start-up is over once it shows the menu or the first-start run.
            if (name.find("Menu") != std::string::npos || name == "InGame") {
                if (ownSong.empty())
                    BeginSong();
                else
                    BeginOwnSong();
            }
            break;
        case State::Loading:
        // Playing shares this branch with Loading because a revive loads the gameplay scene a
        // second time.
        case State::Playing:
            if (IsGameplayScene(name)) {
                // Counted when the scene returns, not when the button is pressed: an ad that was
                // asked for but never led back here leaves revived_ false.
                if (reviveTaken_) revived_ = true;  // the gameplay scene again: the revive was taken
                reviveOffered_ = reviveTaken_ = false;
                // Lets a later revive offer ask for an ad again.
                adAskedAt_ = -1;
                state_ = State::Playing;
                if (speed > 0) GameContext::Run().SpeedScale = speed;
                // A new player is built on each load of the gameplay scene. LineTiming's samples
                // are static, so those from before a revive stay in the result.
                engine::GameObject* player = engine::World::CreateGameObject("Autoplay");
                if (still) {
                    player->AddComponent<StillPlayer>();
                } else {
                    auto* autoplay = player->AddComponent<Autoplay>();
                    // A negative clearance leaves the player's own default in place.
                    if (clearance >= 0) autoplay->clearance = clearance;
                }
                player->AddComponent<WorkMeter>();
                player->AddComponent<LineTiming>();
                player->AddComponent<RunWatch>();
            } else if (name == "Revive") {
                // Only noted here; Update presses the button in a later frame, once the screen can
                // be found and its button accepts a press.
                reviveOffered_ = true;
            } else if (name == "GameOver") {
                state_ = State::Results;
            }
            break;
        // Scenes loaded after the results are ignored, so a return to the menu cannot start a
        // second song.
        case State::Results:
        case State::Done:
            break;
    }
}

bool AutoplayDirector::IsGameplayScene(const std::string& name) const {
    if (ownSong.empty()) return name == "InGame";
    const GameState* game = GameContext::State();
    return name == (game ? game->CustomSongSceneName : std::string("CustomLevel"));
}

// As a player who taps the file in the music browser: the import, then the analysis screen does
// the rest (the first own song is free, so no ad is asked for).
void AutoplayDirector::BeginOwnSong() {
    state_ = State::Loading;
    auto* profile = Ravlune::Components::Profile::Current();
    if (profile) gemsBefore_ = profile->Gem;
    if (profile && profile->IsFirstTime) {
        profile->IsFirstTime = false;
        try {
            // A failed save is only logged: the flag is already cleared in memory, which is enough
            // for this run.
            profile->Save();
        } catch (const std::exception& e) {
            engine::log::Error(std::string("The profile could not be saved: ") + e.what());
        }
    }
    if (GameState* game = GameContext::State()) game->TutorialMode = false;
    Ravlune::OwnSongs::ImportSong(ownSong);
}

// A file the analysis screen refuses ends the run with the screen's own message.
void AutoplayDirector::WatchAnalysis() {
    auto* screen = engine::World::FindObjectOfType<AnalyzeUI>();
    if (!screen) return;
    // Read again each frame while the screen exists, so the last value is still there when the
    // result is written in another scene.
    ownFromCache_ = screen->FromCache();
    if (screen->CurrentPhase() != AnalyzeUI::Phase::Failed) return;
    std::string message = "the song could not be analysed";
    // The loop does not stop at a match, so with several boxes open the last one that has content
    // supplies the message; with none, the general text stays.
    if (MessageBoxManager* manager = MessageBoxManager::Instance())
        for (auto& box : manager->loadedMsgBoxes)
            if (MessageBoxUI* b = box.Get(); b && b->Content) message = b->Content->text;
    Fail(message);
}

// Called each frame while an offer is open. A press that does not succeed changes no flag, so it
// is simply tried again on the next frame.
void AutoplayDirector::AnswerRevive() {
    auto* screen = engine::World::FindObjectOfType<ReviveUI>();
    if (!screen) return;
    // Reports success only if a handler was really called; a hidden or disabled button leaves the
    // offer open.
    auto press = [](engine::UIButton* button) {
        if (button && button->interactable && button->gameObject()->activeInHierarchy() && button->onClick) {
            button->onClick();
            return true;
        }
        return false;
    };
    auto* profile = Ravlune::Components::Profile::Current();
    bool canPay = profile && profile->Gem >= ReviveUI::kRevivePrice;
    const double now = engine::Time::UnscaledTime();
    // With too few gems this is skipped, and since neither ad test matches "gems", control falls
    // through to the decline below.
    if (revive == "gems" && canPay) {
        if (press(screen->PayButton.Get())) {
            reviveOffered_ = false;
            reviveTaken_ = true;
        }
        return;
    }
    if (revive == "ad" && adAskedAt_ < 0) {
        if (press(screen->ContinueButton.Get())) {
            // Unlike paying with gems, this leaves reviveOffered_ set, so that the offer can still
            // be declined if no ad brings the game back.
            adAskedAt_ = now;
            reviveTaken_ = true;
        }
        return;
    }
    // Declining (or no ad came within a while, or too few gems): as a player would, once the
    // countdown lets the decline button show.
    if (revive == "ad" && now - adAskedAt_ < kAdPatienceSeconds) return;
    if (screen->CancelBtn && screen->CancelBtn->activeInHierarchy() &&
        press(screen->CancelBtn->GetComponent<engine::UIButton>()))
        reviveOffered_ = false;
}

void AutoplayDirector::BeginSong() {
    state_ = State::Loading;
    if (auto* profile = Ravlune::Components::Profile::Current()) gemsBefore_ = profile->Gem;
    if (!theme.empty()) {
        std::string path = CatalogueTemplate(theme);
        engine::Prefab prefab = path.empty() ? engine::Prefab{} : engine::Resources::LoadTemplate(path);
        // An unknown theme gives an empty path and so an empty prefab; this one check covers that,
        // a template that did not load and a missing root.
        if (!prefab || !GameContext::Root()) {
            Fail("there is no theme " + theme + " in the shop catalogue");
            return;
        }
        GameContext::BuildTheme(prefab);
    }
    engine::Ref<AutoplayDirector> self(this);
    // The callback holds a Ref instead of a bare this, so a message that arrives after the
    // director is gone is dropped.
    SongLauncher::Start(songId, contentDir, [self](std::string message) {
        if (self) self->Fail(message);
    });
}

void AutoplayDirector::Fail(const std::string& message) {
    engine::log::Error("Autoplay: " + message);
    // A failed run's file holds only the song and the error, so a reader must look for "error"
    // before expecting scores.
    nlohmann::json j = {{"song", ownSong.empty() ? songId : ownSong}, {"error", message}};
    if (!resultPath.empty()) engine::WriteFileAtomically(resultPath, j.dump(2) + "\n", nullptr, false);
    state_ = State::Done;
    finished_ = true;
    exitCode_ = 1;
    engine::Engine::Quit();
}

void AutoplayDirector::WriteResult() {
    state_ = State::Done;
    // Either lookup may find nothing; the fields that depend on it are then written as 0 and the
    // result still has the same keys.
    auto* controller = engine::World::FindObjectOfType<GameplayController>();
    auto* model = engine::World::FindObjectOfType<GameplayModel>();
    float progress = controller ? controller->GameProgress : 0;
    nlohmann::json j;
    j["song"] = ownSong.empty() ? songId : ownSong;
    if (!ownSong.empty()) {
        auto* reader = GameContext::Get<ContentReader>();
        j["own"] = true;
        j["notes"] = reader ? reader->LevelData().size() : 0;
        j["levelFromCache"] = ownFromCache_;
    }
    j["stars"] = Talmer::Services::EngineAnalytics::StarsFor(progress);
    j["score"] = model ? model->Score() : 0;
    j["lives"] = model ? model->Life : 0;
    j["progress"] = progress;
    j["gems"] = model ? model->CollectedGems() : 0;
    j["revived"] = revived_;
    j["still"] = still;
    const WorkTotals& work = WorkMeter::Measured();
    // Rounded to one decimal: 83.27 becomes 832.7, then 833, then 83.3.
    j["movesPerMinute"] = std::round(work.MovesPerMinute() * 10) / 10;
    j["closestCall"] = work.closest;
    j["closeCalls"] = work.closeCalls;
    j["blocksPassed"] = work.passed;
    auto* profile = Ravlune::Components::Profile::Current();
    j["gemsBefore"] = gemsBefore_;
    // Without a profile the earlier balance is repeated, so the difference reads as zero.
    j["gemsAfter"] = profile ? profile->Gem : gemsBefore_;
    j["lines"] = LineTiming::Samples().size();
    j["maxLineErrorMs"] = LineTiming::MaxAbsError() * 1000.0f;
    j["meanLineErrorMs"] = LineTiming::MeanAbsError() * 1000.0f;
    j["meanSignedLineErrorMs"] = LineTiming::MeanError() * 1000.0f;
    // The five lines furthest from their notes, to see where timing goes wrong.
    auto samples = LineTiming::Samples();
    std::sort(samples.begin(), samples.end(),
              [](auto& a, auto& b) { return std::fabs(a.error) > std::fabs(b.error); });
    nlohmann::json worst = nlohmann::json::array();
    for (std::size_t i = 0; i < samples.size() && i < 5; ++i)
        worst.push_back({{"note", samples[i].index}, {"errorMs", samples[i].error * 1000.0f}});
    j["worstLines"] = worst;
    // Has to come before Hash and Events, because the end line is itself part of the hashed text
    // and of the count. The values are taken back from the JSON, so both accounts agree.
    RunRecord::Finished(engine::Time::FrameCount(), j["score"].get<int>(), j["lives"].get<int>(),
                        j["gems"].get<int>(), progress);
    // Every line arrival and hit of the run, hashed: equal on every build for the same seed.
    j["runHash"] = RunRecord::Hash();
    j["runEvents"] = RunRecord::Events();
    std::string text = j.dump(2) + "\n";
    engine::log::Info("Autoplay result: " + j.dump());
    if (!resultPath.empty()) engine::WriteFileAtomically(resultPath, text, nullptr, false);
    std::fputs(text.c_str(), stdout);
    // Drawn at the end of this frame, before the loop stops.
    if (ShotAtTheEndPending()) {
        shotTaken_ = true;
        engine::Engine::RequestScreenshot(screenshotPath);
    }
    finished_ = true;
    engine::Engine::Quit();
}
