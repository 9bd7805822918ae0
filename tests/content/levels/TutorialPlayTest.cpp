// The first start as a new player meets it: the game boots into the tutorial song, the gameplay
// controller finds its authored timeline, and the first lines arrive with their single blocks.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/testing/Harness.h"
#include "gameplay/BeatsController.h"
#include "gameplay/GameplayController.h"
#include "stage/obstacles/SafeLine.h"

TEST(TutorialPlay, TheFirstStartPlaysTheAuthoredTimeline) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.seed = 3;
    engine::testkit::Harness h(o);
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Boot"), "");
    ASSERT_TRUE(h.StepUntil([] { return engine::SceneManager::GetActiveScene().name() == "InGame"; }, 1500));
    h.Step(2);
    auto* gc = engine::World::FindObjectOfType<GameplayController>();
    ASSERT_NE(gc, nullptr);
    BeatsController* b = gc->BeatsController.Get();
    ASSERT_NE(b, nullptr) << "the controller instantiates SongData/Song01/Song01 BeatsController";
    EXPECT_FALSE(b->AutoGetLevelData);
    ASSERT_GT(b->Timeline.size(), 50u);
    const Ravlune::Utils::Note first = b->Timeline[0];
    const auto before = engine::World::FindObjectsOfType<SafeLine>();
    gc->StartGame();
    // The first line is released when its travel time before its note has come.
    ASSERT_TRUE(h.StepUntil([&] { return b->CurrentIndex() > 0; }, 60 * 20));
    h.Step(2);
    auto lines = engine::World::FindObjectsOfType<SafeLine>();
    // Lines the scene was made with are not the level's.
    std::erase_if(lines,
                  [&](SafeLine* l) { return std::find(before.begin(), before.end(), l) != before.end(); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->BlockAtSpawnIndex.size(), 1u) << "the tutorial shows one block a line";
    EXPECT_EQ(lines[0]->Children.size(), first.Blocks.size());
    EXPECT_NEAR(b->Timer(), first.Order * b->BeatDuration() - b->Offsets()[0], 0.05);
    // A few bars later more lines have come, in order.
    ASSERT_TRUE(h.StepUntil([&] { return b->CurrentIndex() >= 4; }, 60 * 20));
}
