// The end of a new player's first song, as the game plays it from start-up: the HUD says the song
// is complete (never "game over"), the credits follow, and they are gone when the results open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/graphics/UI.h"
#include "engine/testing/Harness.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayView.h"
#include "root/GameManager.h"
#include "root/Persistent.h"

namespace {

std::string Lower(std::string s) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 become where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Any text shown in the gameplay scene or the credits that reads as a lost game.
std::string GameOverText() {
    // The first match is returned with its scene's name in front, so that a failure message tells
    // where the text was. Texts of other scenes are passed over: a "game over" in the results
    // scene would not count.
    for (engine::UIText* t : engine::World::FindObjectsOfType<engine::UIText>()) {
        const int scene = t->gameObject()->sceneId();
        const std::string& name = engine::Scene(scene).name();
        if (name != "InGame" && name != "Credits") continue;
        // A text under an inactive parent is not on screen, so it is no fault to have it in the
        // scene.
        if (!t->gameObject()->activeInHierarchy()) continue;
        const std::string text = Lower(t->text);
        if (text.find("game over") != std::string::npos || text.find("gameover") != std::string::npos)
            return name + ": " + t->text;
    }
    // Empty means that nothing was found; the watch in the test relies on this to know whether it
    // still has to look.
    return "";
}

bool Loaded(const char* scene) { return engine::SceneManager::GetSceneByName(scene).isLoaded(); }

}  // namespace

TEST(RunEndHud, AFinishedFirstSongSaysCompleteThenRollsTheCreditsAndClearsThemForTheResults) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.seed = 5;
    engine::testkit::Harness h(o);
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Boot"), "");
    ASSERT_TRUE(h.StepUntil([] { return engine::SceneManager::GetActiveScene().name() == "InGame"; }, 1500))
        << "a first start goes into the tutorial song";
    h.Step(2);
    auto* controller = engine::World::FindObjectOfType<GameplayController>();
    auto* view = engine::World::FindObjectOfType<GameplayView>();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->SongComplete);
    // The banner has to start hidden, or finding it active at the end of the song would prove
    // nothing.
    EXPECT_FALSE(view->SongComplete->activeSelf());
    Persistent::Game()->GodMode = true;  // the song is played to its end whatever hits the avatar
    controller->StartGame();

    std::string wrong;
    bool pauseShown = false;
    // Called from the predicates of the three waits below, so the HUD is sampled while the song,
    // the credits and the results come up. Both findings stick: the first wrong text is kept, and
    // a pause button seen once stays noted even if it is hidden again later.
    auto watch = [&] {
        if (wrong.empty()) wrong = GameOverText();
        if (view->PauseButton && view->PauseButton->gameObject()->activeInHierarchy()) pauseShown = true;
    };
    // The limit is 18000 steps, five minutes at 60 steps a second.
    ASSERT_TRUE(h.StepUntil(
        [&] {
            watch();
            return view->SongCompleted();
        },
        60 * 60 * 5))
        << "the song reaches its end";
    EXPECT_GT(controller->GameProgress, 99);
    EXPECT_TRUE(view->SongComplete->activeInHierarchy()) << "the HUD says the song is complete";

    ASSERT_TRUE(h.StepUntil(
        [&] {
            watch();
            return Loaded("Credits");
        },
        60 * 10))
        << "a first game ends with the credits";
    // Checks the order: the results may not be open yet when the credits come up.
    EXPECT_FALSE(Loaded("GameOver"));
    ASSERT_TRUE(h.StepUntil(
        [&] {
            watch();
            return Loaded("GameOver");
        },
        60 * 10))
        << "then the results";
    h.Step(2);
    EXPECT_FALSE(Loaded("Credits")) << "the credits leave nothing behind the results";
    // Looks for leftover objects as well as the loaded flag, since a text could outlive the scene
    // it came from.
    const auto texts = engine::World::FindObjectsOfType<engine::UIText>();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](engine::UIText* t) {
                                return engine::Scene(t->gameObject()->sceneId()).name() == "Credits";
                            }),
              0);
    EXPECT_EQ(wrong, "") << "a finished song is not a lost game";
    EXPECT_FALSE(pauseShown) << "a first game has no pause button";
}
