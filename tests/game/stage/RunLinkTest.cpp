// The stage reaches its run through one place: the gameplay controller attaches itself when it
// wakes, the latest one to wake is current, and a run that goes leaves the stage on its own
// (components and the input handler then read no run, never a dead one).
#include <gtest/gtest.h>

#include "StageWorld.h"
#include "stage/Stage.h"
#include "stage/obstacles/SafeLine.h"

namespace {

TEST(RunLink, TheScenesControllerIsTheStagesRunUntilItGoes) {
    StageWorld w;
    GameplayController* scene = w.controller();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(Stage::Run(), static_cast<RunEvents*>(scene));
    EXPECT_EQ(w.input()->gameplayController.Get(), static_cast<RunEvents*>(scene))
        << "taken at the scene load";

    // A second run wakes: it is current; the first going does not take it away.
    auto* second = engine::World::CreateGameObject("SecondRun")->AddComponent<GameplayController>();
    EXPECT_EQ(Stage::Run(), static_cast<RunEvents*>(second));
    engine::World::Destroy(scene->gameObject());
    w.Step(1);
    EXPECT_EQ(Stage::Run(), static_cast<RunEvents*>(second));
    EXPECT_EQ(w.input()->gameplayController.Get(), nullptr) << "the run it held is gone";

    engine::World::Destroy(second->gameObject());
    w.Step(1);
    EXPECT_EQ(Stage::Run(), nullptr);
}

TEST(RunLink, WithoutARunTheStageScoresNothingAndStillMoves) {
    StageOptions o;
    o.scene = "";
    StageWorld w(o);
    EXPECT_EQ(Stage::Run(), nullptr);
    engine::GameObject* line = w.Spawn("Prefabs/SafeLine", {0, 0, 0});
    ASSERT_NE(line, nullptr);
    auto* safe = line->GetComponent<SafeLine>();
    ASSERT_NE(safe, nullptr);
    safe->Velocity = -4;
    w.Step(60);
    EXPECT_NEAR(line->transform.position().y, -4, 1e-3);
    safe->OnImpulsed();  // no run to score for: nothing breaks
}

}  // namespace
