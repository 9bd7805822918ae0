/*
 * Drives the game from start-up to its results screen and reads back what it left on disk. The
 * constructor sets up the harness, the ad network's settings and the save file, and must be
 * followed by Boot or BootToFirstScreen before a song can be opened. PlaySong then opens a run,
 * EndRun writes the chosen numbers into the live controller and model and ends it, and
 * UntilSequenceDone waits for the results to play out. These waits share StepUntil, which steps
 * frames while it polls a condition. Events and the saved profile are read from files in the data
 * folder, so they show only what has been written out.
 */
#include "ResultsWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ads/NetworkSettings.h"
#include "analytics/Analytics.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/UI.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayModel.h"
#include "gameplay/GameplayView.h"
#include "meta/profile/ProfileCodec.h"
#include "screens/SongLauncher.h"
#include "screens/gameover/GameOverView.h"
#include "services/core/Bootstrap.h"
#include "services/firebase/FirebaseAnalyticsService.h"

namespace results_test {

// Builds a default profile, marks it as a returning player's and saves it. `edit` runs after the
// defaults and just before the save, so it can override any of them, CurrentBGM included; it may
// be empty.
void WriteProfile(const std::string& dataDir, const std::function<void(::Profile&)>& edit) {
    ProfileContext context;
    context.dataFolder = dataDir;
    ::Profile profile(context);
    profile.SetDefault();
    profile.DefaultShopStorage();
    profile.IsFirstTime = false;
    profile.CurrentBGM = kSong;
    if (edit) edit(profile);
    profile.Save();
}

// The harness is made first because it settles the data folder, which WriteProfile then asks for
// through DataDir().
ResultsWorld::ResultsWorld(const Start& start) : firstStart_(start.firstStart) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.audio = false;
    o.dataDir = start.dataDir;
    harness_ = std::make_unique<engine::testkit::Harness>(o);
    engine::GraphicsSystem::Install();
    // A quick ad network: a video is ready soon after start-up and rewards after 1 s.
    engine::Settings::SetFloat(sdk::ads::NetworkSettings::kFillRateKey, start.adFillRate);
    engine::Settings::SetFloat(sdk::ads::NetworkSettings::kLoadDelayKey, 0.2f);
    engine::Settings::SetFloat(sdk::ads::NetworkSettings::kAdSecondsKey, 1);
    // The save file is written only for a returning player without a kept file. With firstStart or
    // keepSaveFile set, start.profile is therefore ignored.
    if (!start.firstStart && !start.keepSaveFile) WriteProfile(DataDir(), start.profile);
}

// EffectPlayed is static, so a callback set by one test would outlive it and still be called in
// the next, perhaps with captured locals that are gone.
ResultsWorld::~ResultsWorld() { GameOverView::EffectPlayed = nullptr; }

// The condition is tested before the first step, so one that already holds costs no frame. The
// limit is wall-clock time because some waits depend on a worker thread, which does not follow
// game time. After the last step the condition gets one more look before the wait gives up.
bool ResultsWorld::StepUntil(const std::function<bool()>& pred, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        harness_->Step();
    }
    return true;
}

// Adding 0.5 rounds to the nearest frame: 0.33 s is 19.8 frames, which becomes 20, where the bare
// cast would give 19.
void ResultsWorld::StepSeconds(double seconds) { harness_->Step(static_cast<int>(seconds * 60 + 0.5)); }

std::string ResultsWorld::ActiveScene() { return engine::SceneManager::GetActiveScene().name(); }

void ResultsWorld::Boot() {
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Boot"), "");
    // The expected scene follows firstStart alone, not what the folder holds. When a kept folder
    // may lead to either screen, BootToFirstScreen is the one to use.
    const std::string target = firstStart_ ? "InGame" : "Menu";
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == target; })) << "start-up did not reach " << target;
    // Analytics come on once the dependency check, on a worker thread, has passed.
    using Lumetra::Quillon::Core::Bootstrap;
    using Lumetra::Quillon::Core::FirebaseAnalyticsService;
    // The service may not be registered yet, so a null pointer counts as "not yet" rather than as
    // a failure.
    ASSERT_TRUE(StepUntil([] {
        auto* analytics = Bootstrap::GetService<FirebaseAnalyticsService>();
        return analytics && analytics->Enable();
    })) << "analytics did not come on";
    harness_->Step(2);
}

// Accepts either landing place and does not wait for analytics. It uses EXPECT because gtest's
// ASSERT macros can only leave a function that returns void.
std::string ResultsWorld::BootToFirstScreen() {
    EXPECT_EQ(engine::SceneManager::LoadSceneNow("Boot"), "");
    EXPECT_TRUE(StepUntil([] { return ActiveScene() == "Menu" || ActiveScene() == "InGame"; }));
    return ActiveScene();
}

void ResultsWorld::PlaySong(const std::string& id) {
    std::string failure;
    SongLauncher::Start(id, RAVLUNE_CONTENT_DIR, [&](std::string e) { failure = e; });
    // The wait also ends on an error, so a refused launch is reported with its text on the next
    // line instead of after the full 60 seconds. It has to start outside InGame, or it would end
    // at once.
    ASSERT_TRUE(StepUntil([&] { return !failure.empty() || ActiveScene() == "InGame"; })) << "no run opened";
    ASSERT_EQ(failure, "");
    harness_->Step(2);
}

// Looked up afresh on each call, as opening another scene replaces the objects.
GameplayController* ResultsWorld::Controller() {
    return engine::World::FindObjectOfType<GameplayController>();
}
GameplayModel* ResultsWorld::Model() { return engine::World::FindObjectOfType<GameplayModel>(); }
GameOverView* ResultsWorld::Results() { return engine::World::FindObjectOfType<GameOverView>(); }

GameOverView& ResultsWorld::EndRun(const RunEnd& end) {
    GameplayController* controller = Controller();
    GameplayModel* model = Model();
    EXPECT_TRUE(controller && model) << "no run is on the screen";
    // The numbers go in before the run is ended, so that they are in place when the results screen
    // opens.
    controller->GameProgress = end.progress;
    model->SetCollectedGems(end.gems);
    model->SetScore(end.score);
    model->Life = end.lives;
    // A song played to its end skips the controller's OnGameOver, so IsGameOver is set by hand
    // before the view is told. Any other ending goes through the controller.
    if (end.finished) {
        // The level's end: the run is over and the HUD opens the results.
        controller->IsGameOver = true;
        controller->app()->view->OnGameOver();
    } else {
        controller->OnGameOver();
    }
    // The first game passes through the credits (8 s) first.
    EXPECT_TRUE(StepUntil([] { return Results() != nullptr; })) << "the results screen did not open";
    return *Results();
}

void ResultsWorld::UntilSequenceDone() {
    // Results() is null until the screen exists, so the wait also covers its opening.
    ASSERT_TRUE(StepUntil([] { return Results() && Results()->SequenceDone(); }));
}

// Sends a real press through the pointer instead of calling onClick, so a button that is hidden or
// covered by another fails the test.
void ResultsWorld::Tap(engine::GameObject* button) {
    ASSERT_TRUE(button && button->activeInHierarchy());
    auto* b = button->GetComponent<engine::UIButton>();
    ASSERT_NE(b, nullptr);
    harness_->Step(30);  // the button's entrance ends
    // Measured only after the entrance, since a position taken while the button still moves could
    // miss it.
    engine::Vec2 centre = button->GetComponent<engine::UIRect>()->PixelRect().Center();
    ASSERT_EQ(engine::GraphicsSystem::Install().ButtonAt(centre), b)
        << button->name << " is not the one tapped";
    // Press and release fall in separate frames, and the last step gives the game a frame to act
    // on the release.
    harness_->PointerDown(centre);
    harness_->Step();
    harness_->PointerUp(centre);
    harness_->Step();
}

namespace {
// Reads the events file as one JSON object per line. Exceptions are turned off in the parser, so a
// broken or half-written line yields a value that is not an object and is skipped; a missing file
// gives an empty list.
std::vector<nlohmann::json> EventsNamed(const std::string& dataDir, const std::string& name) {
    std::vector<nlohmann::json> out;
    std::ifstream in(sdk::analytics::EventsFilePath(dataDir));
    for (std::string line; std::getline(in, line);) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("event", "") == name) out.push_back(j);
    }
    return out;
}
}  // namespace

std::map<std::string, std::string> ResultsWorld::LastEvent(const std::string& name) const {
    std::map<std::string, std::string> out;
    auto events = EventsNamed(DataDir(), name);
    if (events.empty()) return out;
    // The last matching line is the newest event. Text values are taken without their quotes and
    // others as JSON text, so the number 3 becomes "3" and true becomes "true".
    for (auto& [key, value] : events.back()["params"].items())
        out[key] = value.is_string() ? value.get<std::string>() : value.dump();
    return out;
}

int ResultsWorld::EventCount(const std::string& name) const {
    return static_cast<int>(EventsNamed(DataDir(), name).size());
}

// Decodes the file and not the live profile, so a change that was never saved does not show.
// Without a file the test is marked failed and an empty storage is returned, which lets the caller
// carry on.
ProfileStorage ResultsWorld::SavedProfile() const {
    auto bytes = engine::ReadBinaryFile(DataDir() + SAVE_FILE_NAME);
    EXPECT_TRUE(bytes.has_value()) << "no save file";
    return bytes ? DecodeProfileStorage(*bytes) : ProfileStorage{};
}

}  // namespace results_test
