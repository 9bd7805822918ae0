// Safe lines: the flash and fade, the checkpoint, removal once the blocks are gone; blocks'
// danger signs and gems.
#include <gtest/gtest.h>

#include "StageWorld.h"
#include "stage/obstacles/Block.h"
#include "stage/obstacles/SafeLine.h"
#include "stage/spawn/SpawnerController.h"

namespace {

using Ravlune::Utils::BlockInfo;

// Runs the fade to its floor and past it: nine frames bring the alpha from 1 to 0.1, and five more
// must leave it there. Red is checked as well, so a fade that darkened the colour instead of
// thinning it would fail.
TEST(SafeLine, FlashesWhiteThenFadesToATenthInNineSteps) {
    StageWorld w;
    auto* line = w.Spawn("Prefabs/SafeLine", {0, 3, 0})->GetComponent<SafeLine>();
    line->Velocity = 0;
    w.Step(1);
    line->OnImpulsed();
    EXPECT_EQ(line->line->color, engine::Color::White());
    for (int i = 0; i < 9; ++i) w.Step(1);
    EXPECT_NEAR(line->line->color.a, 0.1f, 1e-4);
    w.Step(5);
    EXPECT_NEAR(line->line->color.a, 0.1f, 1e-4) << "and stays there";
    EXPECT_FLOAT_EQ(line->line->color.r, 1.0f);
}

// The expected checkpoint is the index plus one when the line is the last, as 41 gives 42, and
// otherwise the index itself. Index 0 has its own case, so that zero is recorded like any other
// value.
struct CheckpointCase {
    bool last;
    int index, expected;
};
class Checkpoint : public ::testing::TestWithParam<CheckpointCase> {};
TEST_P(Checkpoint, RecordsTheIndexToResumeFrom) {
    StageWorld w;
    auto* line = w.Spawn("Prefabs/SafeLine", {0, 3, 0})->GetComponent<SafeLine>();
    line->Index = GetParam().index;
    line->IsTheLast = GetParam().last;
    w.Step(1);
    line->OnImpulsed();
    EXPECT_EQ(w.game()->BeatControllerIndex, GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, Checkpoint,
                         ::testing::Values(CheckpointCase{true, 41, 42}, CheckpointCase{false, 41, 41},
                                           CheckpointCase{false, 0, 0}));

TEST(SafeLine, GoesTheFrameAfterItsLastBlockAndNeverWithoutBlocks) {
    StageWorld w;
    auto* spawner = engine::World::FindObjectOfType<SpawnerController>();
    // Two lines are spawned, one with two blocks and one with none. Their indices, 0 and 1, tell
    // them apart below.
    spawner->SpawnAt(0, 0, 2, {BlockInfo{3, 0, {}}, BlockInfo{6, 0, {}}}, 0, 0, false);
    spawner->SpawnAt(0, 0, 2, {}, 0, 1, false);
    w.Step(1);
    auto lines = engine::World::FindObjectsOfType<SafeLine>();
    ASSERT_EQ(lines.size(), 2u);
    // The order of the search result is not relied on. The Ref wrappers read false once their
    // object is destroyed, so they can still be tested after the line goes.
    engine::Ref<SafeLine> full(lines[0]->Index == 0 ? lines[0] : lines[1]);
    engine::Ref<SafeLine> empty(lines[0]->Index == 1 ? lines[0] : lines[1]);
    engine::World::Destroy(full->Children[0].Get());
    // Two frames would be enough for the line to go if one lost block sufficed, so its survival
    // shows that the second block still holds it.
    w.Step(2);
    EXPECT_TRUE(full);
    engine::World::Destroy(full->Children[1].Get());
    w.Step(1);  // the block goes at the end of this frame
    w.Step(1);  // the line sees it gone and goes at the end of this one
    EXPECT_FALSE(full);
    w.Step(30);
    EXPECT_TRUE(empty);
}

TEST(Block, TutorialShowsADangerSignAboveEveryBlock) {
    StageWorld w;
    w.game()->TutorialMode = true;
    auto* b = w.Spawn("Prefabs/Block", {0, 3, 0});
    w.Step(1);
    engine::Transform* sign = b->transform.Find("DangerSign");
    ASSERT_NE(sign, nullptr);
    EXPECT_NEAR(sign->localPosition.y, 0.35f, 1e-6);
    EXPECT_NEAR(sign->localPosition.x, 0, 1e-6);
}

TEST(Block, AboutOneInFifteenBringsAGemOnEachSide) {
    StageWorld w;
    int withGems = 0;
    // At one in fifteen, 300 spawns give about 20 blocks with gems. The bounds below accept 7 to
    // 39, and the world's fixed seed keeps the count the same from run to run.
    for (int i = 0; i < 300; ++i) {
        auto* b = w.Spawn("Prefabs/Block", {0, 30, 0});
        w.Step(1);
        auto* block = b->GetComponent<Block>();
        if (!block->gemEntity) continue;
        ++withGems;
        int gems = 0;
        for (int c = 0; c < b->transform.childCount(); ++c) {
            engine::GameObject* ch = b->transform.GetChild(c)->gameObject();
            if (!ch->CompareTag("Bonus")) continue;
            ++gems;
            EXPECT_NEAR(std::fabs(ch->transform.localPosition.x), 1.5f, 1e-5);
        }
        EXPECT_EQ(gems, 2);
        engine::World::DestroyImmediate(b);
    }
    EXPECT_GT(withGems, 6);
    EXPECT_LT(withGems, 40);
}

}  // namespace
