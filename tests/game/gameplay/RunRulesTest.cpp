// The rules of a run: lives, the single revive, endless speeds, the fail event's progress and the
// endless banner.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/testing/Harness.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayModel.h"
#include "gameplay/HudMessages.h"
#include "root/GameManager.h"
#include "root/Persistent.h"

using namespace engine;

namespace {
// Uses the small fixture resources in place of the shipped ones, and no audio, since these tests
// drive the rules by direct calls.
testkit::HarnessOptions Options() {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_TEST_FIXTURES "/resources";
    o.audio = false;
    return o;
}
// Plain pointers to objects found in the world; they own nothing and have to be looked up again
// after the scene is loaded anew.
struct RunParts {
    GameplayController* controller;
    GameplayModel* model;
    GameManager* gm;
};
// A gtest ASSERT can't be used in a function that returns a value, so a failed load is only
// recorded here and the lookups still run.
RunParts LoadRun() {
    EXPECT_EQ(SceneManager::LoadSceneNow("Run"), "");
    return {World::FindObjectOfType<GameplayController>(), World::FindObjectOfType<GameplayModel>(),
            Persistent::Game()};
}
}  // namespace

TEST(RunRules, FiveHitsCostFiveLivesThenTheReviveIsOffered) {
    testkit::Harness h(Options());
    // The number of lives a revive gives depends on this speed, so it is set here and not left to
    // whatever ran before.
    GameContext::Run().SpeedScale = 1;
    RunParts r = LoadRun();
    ASSERT_EQ(r.model->Life, 5);
    r.model->SetScore(12);
    // Four hits bring Life from 5 to 1 without ending the run. The fatal fifth comes only after
    // the mirror and god mode hits, which must both leave the last life alone.
    for (int expected : {4, 3, 2, 1}) {
        r.controller->OnDamaged(false);
        EXPECT_EQ(r.model->Life, expected);
        EXPECT_FALSE(r.controller->IsGameOver);
    }
    r.controller->OnDamaged(true);
    EXPECT_EQ(r.model->Life, 1) << "a hit on the mirror costs no life";
    r.gm->GodMode = true;
    r.controller->OnDamaged(false);
    EXPECT_EQ(r.model->Life, 1) << "god mode";
    r.gm->GodMode = false;
    // The time and the gems are set before the fatal hit, because that hit is what stores them for
    // the revive.
    r.gm->TimeStamp = 21.5f;
    r.model->SetCollectedGems(7);
    r.controller->OnDamaged(false);
    EXPECT_EQ(r.model->Life, 0);
    EXPECT_TRUE(r.controller->IsGameOver);
    EXPECT_EQ(r.gm->Lives, 2) << "a revive at speed 1 gives two lives";
    EXPECT_EQ(r.gm->ScoreAchieved, 12);
    EXPECT_EQ(r.gm->GemsAchieved, 7) << "the gems picked up so far are kept for the revived run";
    EXPECT_FLOAT_EQ(r.gm->SongPosition, 21.5f) << "the music restarts at the checkpoint";
    r.controller->OnDamaged(false);
    EXPECT_EQ(r.gm->Lives, 2) << "hits after the death are ignored";
    // The offer is looked for one step after the death, not straight after the hit.
    h.Step();
    EXPECT_TRUE(SceneManager::GetSceneByName("Revive").isLoaded());

    // The revived run's model starts with the score and the gems of the death.
    auto* revived = World::CreateGameObject("Revived run")->AddComponent<GameplayModel>();
    EXPECT_EQ(revived->Score(), 12);
    EXPECT_EQ(revived->CollectedGems(), 7);
    // Clears what the death stored, so the gems do not carry over into an unrelated run.
    r.gm->ResetReviveData();
    EXPECT_EQ(r.gm->GemsAchieved, 0);
}

TEST(RunRules, AnEndlessReviveGivesThreeLivesAndARevivedDeathEndsTheGame) {
    testkit::Harness h(Options());
    RunParts r = LoadRun();
    // Set after the scene is loaded, so three lives come out only if the speed is read no earlier
    // than this.
    GameContext::Run().SpeedScale = 1.4f;
    r.model->Life = 1;
    r.controller->OnDamaged(false);
    EXPECT_EQ(r.gm->Lives, 3);
    h.Step();  // the revive offer opens

    // The revived run: its death goes straight to the game over, and the revive is used up.
    ASSERT_EQ(SceneManager::LoadSceneNow("Run"), "");
    // Looked up afresh, because r still holds the pointers from the first load.
    r = {World::FindObjectOfType<GameplayController>(), World::FindObjectOfType<GameplayModel>(),
         Persistent::Game()};
    r.gm->IsRevived = true;
    r.model->Life = 1;
    r.controller->OnDamaged(false);
    EXPECT_FALSE(r.gm->IsRevived);
    h.Step();
    EXPECT_TRUE(SceneManager::GetSceneByName("GameOver").isLoaded());
    EXPECT_FALSE(SceneManager::GetSceneByName("Revive").isLoaded());
    GameContext::Run().SpeedScale = 1;
}

TEST(RunRules, EndlessSpeedsClimbByFifteenHundredthsToTwoPointSix) {
    float s = 1.25f;
    // Each result is fed into the next call, so 1.25 gives 1.40, then 1.55, and so on. The
    // repeated 2.60 at the end shows that the speed stays at the cap. Rounding errors add up along
    // the chain, hence the small tolerance.
    const float expected[] = {1.40f, 1.55f, 1.70f, 1.85f, 2.00f, 2.15f, 2.30f, 2.45f, 2.60f, 2.60f, 2.60f};
    for (float e : expected) {
        s = GameplayController::NextEndlessSpeed(s);
        EXPECT_NEAR(s, e, 1e-5f);
    }
}

TEST(RunRules, FailProgressIsSinglePrecisionAndTruncated) {
    // Third endless pass: the speed reached by two additions, 40.5 % into the song.
    float s = GameplayController::NextEndlessSpeed(GameplayController::NextEndlessSpeed(1.25f));
    // Each pass begun adds a hundred to the percentage: 1.25 gives 140, and two steps further, at
    // 1.55, it is 340. The half of 40.5 is cut off, not rounded up.
    EXPECT_EQ(GameplayController::FailProgress(40.5f, s), 340);
    EXPECT_EQ(GameplayController::FailProgress(40.5f, 1.0f), 40);
    EXPECT_EQ(GameplayController::FailProgress(40.5f, 1.25f), 140);
}

TEST(RunRules, EndlessBannerByNearestSpeed) {
    // Levels count steps of 0.15 from 1.40: 2.00 is four steps on, so level 4, and 2.60 is level
    // 8. The starting speed of 1.25 lies one step below and gives -1.
    const std::pair<float, int> levels[] = {{1.25f, -1}, {1.40f, 0}, {1.55f, 1}, {2.60f, 8}, {2.0f, 4}};
    for (auto [speed, level] : levels) {
        GameContext::Run().SpeedScale = speed;
        EXPECT_EQ(EndlessAnnoucement::GetEndlessAnnouncement(), level) << speed;
    }
    // Level 8 picks its own entry from twelve texts, but with only three it falls back to the last
    // one. Level -1 does not index the list at all and gives a fixed text.
    std::vector<std::string> twelve(12), three = {"a", "b", "c"};
    for (int i = 0; i < 12; ++i) twelve[i] = "level " + std::to_string(i);
    EXPECT_EQ(EndlessAnnoucement::TextFor(8, twelve), "level 8");
    EXPECT_EQ(EndlessAnnoucement::TextFor(8, three), "c");
    EXPECT_EQ(EndlessAnnoucement::TextFor(-1, twelve), "Endless +25%");
    GameContext::Run().SpeedScale = 1;
}
