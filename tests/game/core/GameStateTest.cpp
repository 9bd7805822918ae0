// Game state: settings at first start, quality, revive data, the menu choice, theme building,
// and the application frame's look-ups.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/testing/Harness.h"
#include "gameplay/GameplayApplication.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayModel.h"
#include "gameplay/GameplayView.h"
#include "meta/settings/AutoChooseQuality.h"
#include "root/GameManager.h"
#include "root/Persistent.h"

using namespace engine;
using Ravlune::Utils::Quality;

namespace {
// Scenes and themes are looked up under the fixture resources, so the names used below, such as
// "Themes/Night", have to exist there.
testkit::HarnessOptions Options() {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_TEST_FIXTURES "/resources";
    return o;
}
// Needs a live Harness, which each caller builds first. It returns a value, so it cannot use
// ASSERT: a failed load is recorded and the function still returns whatever Persistent::Game()
// gives.
GameManager* LoadRoot() {
    EXPECT_EQ(SceneManager::LoadSceneNow("Root"), "");
    return Persistent::Game();
}
}  // namespace

TEST(GameState, FirstStartWritesTheThreeSettingsWithTheProbedQuality) {
    testkit::Harness h(Options());
    // Has to be set before the root loads, because the quality is probed during that load. 1200
    // lies between 1024 and 1535, the Medium range.
    Platform::SetGraphicsMemorySize(1200);
    log::StartCapture();
    GameManager* gm = LoadRoot();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(gm->SoundOn);
    EXPECT_TRUE(gm->VibrationOn);
    EXPECT_EQ(gm->Quality, Quality::Medium);
    EXPECT_TRUE(log::CapturedContains("This device has 1200 graphics memory -> Medium"));
    Settings::Open(h.DataDir());  // what is on disk
    // The fallback of -1 is neither on nor off, so a key that was never written fails here.
    EXPECT_EQ(Settings::GetInt("Sound", -1), 1);
    EXPECT_EQ(Settings::GetInt("Vibration", -1), 1);
    EXPECT_EQ(Settings::GetString("Quality"), "Medium");
    Platform::SetGraphicsMemorySize(2048);
}

TEST(GameState, StoredSettingsAreReadBack) {
    testkit::Harness h(Options());
    // Stored before the root loads, since the manager takes its settings while loading.
    Settings::SetInt("Sound", 0);
    Settings::SetString("Quality", "Low");
    GameManager* gm = LoadRoot();
    EXPECT_FALSE(gm->SoundOn);
    EXPECT_EQ(gm->Quality, Quality::Low);
    // The stored quality has to reach the platform too, not just the field. Low is level 0 and
    // High is level 2, and SetQuality applies its level without a frame step.
    EXPECT_EQ(Platform::QualityLevel(), 0);
    gm->SetQuality(Quality::High);
    EXPECT_EQ(Platform::QualityLevel(), 2);
}

TEST(GameState, QualityByGraphicsMemory) {
    // The cases sit on both sides of each threshold, 1023 and 1024, then 1535 and 1536, so a
    // comparison that is off by one fails.
    const std::pair<int, Quality> cases[] = {{512, Quality::Low},     {1023, Quality::Low},
                                             {1024, Quality::Medium}, {1535, Quality::Medium},
                                             {1536, Quality::High},   {8192, Quality::High}};
    for (auto [mb, q] : cases) EXPECT_EQ(AutoChooseQuality::ForMemory(mb), q) << mb;
}

TEST(GameState, ResetReviveDataStartsAFreshRun) {
    testkit::Harness h(Options());
    GameManager* gm = LoadRoot();
    // Each field gets a value that differs from its reset value, so a field the reset leaves out
    // shows up below.
    gm->Lives = 2;
    gm->ScoreAchieved = 40;
    gm->SongPosition = 33.5f;
    gm->BeatControllerIndex = 12;
    gm->BeatController2Index = 3;
    gm->IsRevived = true;
    gm->ModeSwitched = true;
    gm->TimeStamp = 30;
    log::StartCapture();
    gm->ResetReviveData();
    EXPECT_EQ(gm->Lives, 5);
    EXPECT_EQ(gm->ScoreAchieved, 0);
    EXPECT_EQ(gm->SongPosition, 0);
    EXPECT_EQ(gm->BeatControllerIndex, 0);
    EXPECT_EQ(gm->BeatController2Index, 0);
    EXPECT_FALSE(gm->IsRevived);
    EXPECT_FALSE(gm->ModeSwitched);
    EXPECT_EQ(gm->TimeStamp, 0);
    EXPECT_TRUE(log::CapturedContains("RESET revive data"));
}

TEST(GameState, MenuSceneByAspectRatio) {
    // Width comes first. 768/1024 and 1536/2048 are both 0.75, while 1080/1920 and 540/960 are
    // both 0.5625, so the shape decides and not the pixel count.
    EXPECT_EQ(GameManager::MenuSceneFor(768, 1024), "Menu IPad");
    EXPECT_EQ(GameManager::MenuSceneFor(1080, 1920), "Menu");
    EXPECT_EQ(GameManager::MenuSceneFor(540, 960), "Menu");
    EXPECT_EQ(GameManager::MenuSceneFor(1536, 2048), "Menu IPad");
}

TEST(GameState, BackToMenuFromAPausedGameRestoresTimeAndSpeed) {
    testkit::Harness h(Options());
    GameManager* gm = LoadRoot();
    gm->CustomLevel = true;
    GameContext::Run().SpeedScale = 2.05f;
    Time::SetTimeScale(0);
    gm->BackToMenu();
    EXPECT_FALSE(gm->CustomLevel);
    EXPECT_FLOAT_EQ(GameContext::Run().SpeedScale, 1);
    // The flag and the speed are back as soon as BackToMenu returns; the scene and the time scale
    // are checked after one frame, which has to run although time was stopped.
    h.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    EXPECT_EQ(Persistent::Game(), gm) << "the root survives the menu load";
}

TEST(GameState, BuildThemeTwiceLeavesOneThemeUnderTheRoot) {
    testkit::Harness h(Options());
    GraphicsSystem::Install();
    LoadRoot();
    Prefab theme = Resources::LoadTemplate("Themes/Night");
    ASSERT_TRUE(theme);
    Persistent::Instance->BuildTheme(theme);
    // No frame runs between this call and the count, so the first theme must already be off the
    // root when the second build returns.
    Persistent::Instance->BuildTheme(theme);
    int themes = 0;
    Transform& root = Persistent::Instance->transform();
    for (int i = 0; i < root.childCount(); ++i) themes += root.GetChild(i)->gameObject()->name == "Night";
    EXPECT_EQ(themes, 1);
    EXPECT_EQ(Persistent::Instance->GameTheme->transform.parent(), &root);
}

TEST(ApplicationFrame, ViewsFindTheApplicationLazilyAcrossScenes) {
    testkit::Harness h(Options());
    GameManager* gm = LoadRoot();
    // Set before the gameplay scene loads, because its model starts from these stored values.
    gm->Lives = 3;
    gm->ScoreAchieved = 17;
    ASSERT_EQ(SceneManager::LoadSceneNow("Over", LoadSceneMode::Additive), "");
    // This view is asked twice. The null answer must not be remembered, or the second call would
    // miss the application that the next scene brings.
    auto* late = World::Find("Late")->GetComponent<GameplayView>();
    EXPECT_EQ(late->app(), nullptr) << "no application yet";
    ASSERT_EQ(SceneManager::LoadSceneNow("Gameplay", LoadSceneMode::Additive), "");
    GameplayApplication* app = late->app();
    ASSERT_NE(app, nullptr) << "found on a later access, from another scene";
    ASSERT_TRUE(app->model);
    EXPECT_EQ(app->model->Life, 3) << "a revived run starts with the stored lives";
    EXPECT_EQ(app->model->Score(), 17);
    EXPECT_EQ(app->model->CollectedGems(), 0);
    EXPECT_EQ(app->controller.Get(), World::FindObjectOfType<GameplayController>());
    // The model member used above hides the base's model() method, so the cast is needed to call
    // it.
    EXPECT_EQ(static_cast<Ravlune::AMVC::App*>(app)->model(), app->model.Get());
}
