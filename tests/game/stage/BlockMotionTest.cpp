// Blocks: entrance and exit heights, the exit removing the block and then its line, gravity
// blocks falling to a side on the beat, moving blocks heading for the centre and bouncing.
#include <gtest/gtest.h>

#include "StageWorld.h"
#include "stage/anim/Animator.h"
#include "stage/obstacles/GravityBlock.h"
#include "stage/obstacles/MovingBlock.h"
#include "stage/obstacles/SafeLine.h"
#include "stage/spawn/SpawnerController.h"

namespace {

using Ravlune::Utils::BlockInfo;
using Ravlune::Utils::GravityInfo;

// Spawns a line of blocks through the scene's spawner and runs one frame, so the new objects have
// started before a test looks at them. The last line found is taken as the new one, and null is
// returned when there is none. That frame already moves a line whose velocity isn't 0.
SafeLine* SpawnLine(StageWorld& w, float velocity, std::vector<BlockInfo> blocks) {
    engine::World::FindObjectOfType<SpawnerController>()->SpawnAt(velocity, 0, 2, std::move(blocks), 0, 0,
                                                                  false);
    w.Step(1);
    auto lines = engine::World::FindObjectsOfType<SafeLine>();
    return lines.empty() ? nullptr : lines.back();
}

// Follows one block down at 0.1 units a frame and notes the height at which each trigger count
// rises. Both triggers depend on thresholds, so the height seen can be up to a frame's travel
// below them.
TEST(Block, EntersBelowEightAndExitsOnceBelowMinusTwo) {
    StageWorld w;
    SafeLine* line = SpawnLine(w, -6, {BlockInfo{5, 0, {}}});
    ASSERT_NE(line, nullptr);
    engine::Ref<engine::GameObject> block = line->Children[0];
    engine::Ref<SafeLine> lineRef(line);
    auto* anim = block->GetComponent<Animator>();
    const float step = 6.0f / 60.0f;
    // 99 means the trigger was never seen. It fails the upper bounds after the loop, so a missing
    // entrance or exit can't pass unnoticed.
    float entranceY = 99, exitY = 99;
    bool sawBetween = false;
    for (int i = 0; i < 400 && block; ++i) {
        // The counts are read before the step so that a rise can be tied to this very frame.
        int entrances = anim->TriggerCount("Entrance"), exits = anim->TriggerCount("Exit");
        w.Step(1);
        // The step may have removed the block and its animator with it, so this has to be checked
        // before either is used again.
        if (!block) break;
        float y = block->transform.position().y;
        if (anim->TriggerCount("Entrance") > entrances) entranceY = y;
        if (anim->TriggerCount("Exit") > exits) exitY = y;
        // The band is 0.15 high and a frame moves 0.1, so at least one frame lands in it;
        // sawBetween confirms that the checks inside really ran.
        if (y < -1.85f && y > -2.0f) {
            sawBetween = true;
            EXPECT_EQ(anim->TriggerCount("Entrance"), 1);
            EXPECT_EQ(anim->TriggerCount("Exit"), 0) << "not yet at -1.9";
        }
        EXPECT_LE(anim->TriggerCount("Exit"), 1);
    }
    EXPECT_TRUE(sawBetween);
    EXPECT_LT(entranceY, 8.0f);
    EXPECT_GT(entranceY, 8.0f - step - 1e-3f);
    EXPECT_LT(exitY, -2.0f);
    EXPECT_GT(exitY, -2.0f - step - 0.5f);  // the exit clip moves on with the line for its 0.26 s
    EXPECT_FALSE(block) << "the exit's end removes the block";
    w.Step(1);
    EXPECT_FALSE(lineRef) << "a line whose blocks are gone goes the next frame";
}

// Velocity 4 at scale 1.25 covers 5 units in the 60 frames of one second.
TEST(Block, LineAtSpeedScaleMovesScaledDistance) {
    StageWorld w;
    GameplayController::SpeedScale = 1.25f;
    SafeLine* line = SpawnLine(w, -4, {BlockInfo{5, 0, {}}});
    float y0 = line->transform().position().y;
    w.Step(60);
    EXPECT_NEAR(y0 - line->transform().position().y, 5.0f, 1e-3);
}

// One fall direction and the x the block must end at. Direction 1 goes left, 2 and 5 go right, and
// 0 may go either way.
struct FallCase {
    int direction;
    float side;  // 0: either
};
class GravityFall : public ::testing::TestWithParam<FallCase> {};

TEST_P(GravityFall, StartsAfterItsBeatsAndReachesTheSide) {
    StageWorld w;
    // Set before the block is spawned, because its delay is given in beats: 1 beat x 0.5 s gives
    // the DelayTime of 0.5 s checked below.
    w.controller()->BeatDuration = 0.5f;  // 120 beats per minute
    SafeLine* line = SpawnLine(w, 0, {BlockInfo{5, 1, GravityInfo{1.0f, GetParam().direction}}});
    engine::GameObject* block = line->Children[0].Get();
    auto* g = block->GetComponent<GravityBlock>();
    EXPECT_FLOAT_EQ(g->DelayTime, 0.5f);
    const float x0 = block->transform.position().x;
    w.Step(28);  // about 0.47 s after the block started
    EXPECT_NEAR(block->transform.position().x, x0, 1e-5) << "still waiting";
    w.Step(34);  // 1.03 s
    // The expected side comes from the block's own choice, so direction 0 is checked too: wherever
    // it decided to go, it must arrive there. The fixed directions are then compared with the
    // table as well.
    float side = g->ToLeft ? -3.0f : 3.0f;
    EXPECT_NEAR(block->transform.position().x, side, 1e-4);
    if (GetParam().side != 0) {
        EXPECT_EQ(side, GetParam().side);
    }
}
INSTANTIATE_TEST_SUITE_P(Directions, GravityFall,
                         ::testing::Values(FallCase{1, -3.0f}, FallCase{2, 3.0f}, FallCase{5, 3.0f},
                                           FallCase{0, 0}));

// Twelve blocks choose separately. If both sides are equally likely, all twelve agree only once in
// 2048 draws, so a mixed result shows that each block decides for itself.
TEST(GravityFall, DirectionZeroPicksBothSidesOverBlocks) {
    StageWorld w;
    std::vector<BlockInfo> blocks(12, BlockInfo{5, 1, GravityInfo{1.0f, 0}});
    SafeLine* line = SpawnLine(w, 0, blocks);
    int left = 0;
    for (auto& b : line->Children) left += b->GetComponent<GravityBlock>()->ToLeft ? 1 : 0;
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 12);
}

// The first half checks the starting direction: at x = 2 the centre lies to the left, so the speed
// must be negative whatever sign was passed in. The second half sets up an edge crossing by hand.
TEST(MovingBlock, RightOfCentreHeadsLeftThenBouncesOncePerEdge) {
    StageWorld w;
    engine::GameObject* go = w.Spawn("Prefabs/MovingBlock", {2, 0, 0});
    auto* m = go->GetComponent<MovingBlock>();
    m->Speed = -3;  // what the spawner passes for a line at -6
    w.Step(1);
    EXPECT_FLOAT_EQ(m->Speed, -3.0f) << "made positive, then turned toward the centre";
    w.Step(10);
    EXPECT_LT(go->transform.position().x, 2.0f);
    EXPECT_LT(m->speedBuffer, 0.0f);

    // Puts the block past the right edge at 3 and still heading outward, with flipState 0 so that
    // a reversal is allowed.
    go->transform.localPosition.x = 3.2f;
    m->speedBuffer = 3;
    m->Speed = 3;
    m->flipState = 0;
    w.Step(1);
    EXPECT_EQ(m->flipState, 1);
    EXPECT_FLOAT_EQ(m->Speed, -3.0f);
    // flipState 1 blocks another reversal while the block is still outside. Without it the speed
    // would change sign every frame and the block would stay stuck at the edge. It returns to 0
    // once the block is back inside, ready for the next edge.
    w.Step(3);  // still outside: no second reversal
    EXPECT_FLOAT_EQ(m->Speed, -3.0f);
    EXPECT_TRUE(w.harness().StepUntil([&] { return m->flipState == 0; }, 120));
    EXPECT_LT(go->transform.position().x, 3.0f);
}

}  // namespace
