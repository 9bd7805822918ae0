// The spawner's lane choice, checked draw by draw against the rules with the engine's seed, and
// the placement of a note's blocks on its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "StageWorld.h"
#include "engine/core/Random.h"
#include "stage/StageProfile.h"
#include "stage/obstacles/SafeLine.h"
#include "stage/player/PlayerControl.h"
#include "stage/spawn/SpawnerController.h"

namespace {

using Ravlune::Utils::BlockInfo;

// Recomputes the spawner's lane choice from the same random stream and compares it with the real
// one, then checks that spawned blocks land on the chosen lanes. Both sides start from the same
// seed and lastSpawnIndex, so one draw more, fewer or out of order shows up as a mismatch. Blocks
// appear on the step after SpawnAt, so those tests step once before looking for the line.
SpawnerController* Spawner() { return engine::World::FindObjectOfType<SpawnerController>(); }

// The rules, written from the draws: F, then G and a whole number when aiming; else N draws.
int ExpectedLane(int L, bool hasPlayer, float playerX, bool firstTime, const std::vector<float>& laneX) {
    // Lane 0 lies outside the clamp, so a step to a neighbour never lands on it.
    auto clamp = [](int v) { return std::clamp(v, 1, 9); };
    // F is drawn even without a player, which keeps the later draws at the same place in the
    // stream.
    float F = engine::Random::Value();
    if (F < 0.35f && hasPlayer) {
        int I = 0;
        // The strict comparison keeps the lower index when two lanes are equally near the player.
        for (std::size_t i = 1; i < laneX.size(); ++i)
            if (std::fabs(laneX[i] - playerX) < std::fabs(laneX[static_cast<std::size_t>(I)] - playerX))
                I = static_cast<int>(i);
        // The upper end of Range is exclusive, so I = 4 gives 3, 4 or 5. At the edges the clamp
        // folds values back: I = 9 turns 10 into 9, and I = 0 always becomes 1.
        if (engine::Random::Value() > 0.5f) I = clamp(engine::Random::Range(I - 1, I + 2));
        return I;
    }
    // Range stands before the test of L, so the number is consumed even when L is 0. Swapping the
    // two conditions would shift each later draw.
    if (engine::Random::Range(0, 100) < (firstTime ? 70 : 35) && L != 0)
        return clamp(engine::Random::Range(L - 1, L + 2));
    if (engine::Random::Range(0, 100) <= 34 && L != 0) return 9;
    // This sends the next block to the far side: L = 3 gives 9, L = 7 gives 1. Of the 90 possible
    // values, 0 to 49 take this branch.
    if (engine::Random::Range(0, 90) <= 49 && L != 0) return L < 5 ? 9 : 1;
    return engine::Random::Range(1, 10);
}

struct LaneCase {
    int last;
    bool player;
    float playerX;
    bool firstTime;
};

class LaneChoice : public ::testing::TestWithParam<LaneCase> {};

TEST_P(LaneChoice, FollowsTheRulesDrawByDraw) {
    StageWorld w;
    const LaneCase c = GetParam();
    SpawnerController* s = Spawner();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->spawnPoints.size(), 10u);
    std::vector<float> laneX;
    for (auto& p : s->spawnPoints) laneX.push_back(p->transform.position().x);
    if (c.player)
        w.player()->transform.SetPosition({c.playerX, -4.5f, 0});
    else
        w.controller()->Player = nullptr;
    StageProfileOverride::firstTime = c.firstTime;
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        // The choice depends on the previous lane, so it is put back for each seed; otherwise one
        // iteration could leak into the next.
        s->lastSpawnIndex = c.last;
        engine::Random::InitState(seed);
        int expected = ExpectedLane(c.last, c.player, c.playerX, c.firstTime, laneX);
        // Seeding again rewinds the stream that the expected value has just used up.
        engine::Random::InitState(seed);
        int lane = s->ChooseLane();
        ASSERT_EQ(lane, expected) << "seed " << seed;
        // Aiming can return lane 0 when that point is nearest the player; without a player the
        // lowest lane is 1.
        ASSERT_GE(lane, c.player ? 0 : 1);
        ASSERT_LE(lane, 9);
        seen.insert(lane);
    }
    // With no previous lane and no player, each seed falls through to the final even draw, so 300
    // seeds should reach all nine lanes.
    if (c.last == 0 && !c.player) {
        EXPECT_EQ(seen.size(), 9u);  // the first row of a scene: any lane
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LaneChoice,
                         ::testing::Values(LaneCase{0, false, 0, false}, LaneCase{3, false, 0, false},
                                           LaneCase{7, false, 0, true}, LaneCase{5, true, 2.3f, false},
                                           LaneCase{1, true, -3.0f, true}, LaneCase{9, true, 0.3f, false}));

TEST(LaneChoice, WithoutAPlayerNeverAims) {
    StageWorld w;
    w.controller()->Player = nullptr;
    SpawnerController* s = Spawner();
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        s->lastSpawnIndex = 0;
        engine::Random::InitState(seed);
        EXPECT_NE(s->ChooseLane(), 0);  // lane 0 (the controller's own point) is only reachable by aiming
    }
}

TEST(Spawn, ThreeChosenLanesChainThroughLastSpawnIndex) {
    StageWorld w;
    SpawnerController* s = Spawner();
    w.controller()->Player = nullptr;
    engine::Random::InitState(42);
    // A first field of 0 in BlockInfo leaves the lane to the random choice, so the three blocks
    // use up three choices in a row.
    s->SpawnAt(-5, 0, 2, {BlockInfo{0, 0, {}}, BlockInfo{0, 0, {}}, BlockInfo{0, 0, {}}}, 3.5f, 7, false);
    EXPECT_EQ(engine::World::FindObjectsOfType<SafeLine>().size(), 0u) << "never created inside the call";

    // The same draws by hand: the first lane from L = 0, then each from the one before.
    engine::Random::InitState(42);
    std::vector<float> laneX;
    for (auto& p : s->spawnPoints) laneX.push_back(p->transform.position().x);
    int l1 = ExpectedLane(0, false, 0, false, laneX);
    int l2 = ExpectedLane(l1, false, 0, false, laneX);
    int l3 = ExpectedLane(l2, false, 0, false, laneX);
    // The lanes are drawn during the next step, not inside SpawnAt, so the stream must be rewound
    // after the hand calculation and before stepping.
    engine::Random::InitState(42);

    w.Step(1);
    auto lines = engine::World::FindObjectsOfType<SafeLine>();
    ASSERT_EQ(lines.size(), 1u);
    SafeLine* line = lines[0];
    EXPECT_FLOAT_EQ(line->TimeStamp, 3.5f);
    EXPECT_EQ(line->Index, 7);
    ASSERT_EQ(line->Children.size(), 3u);
    // The last block's lane stays behind as the starting point for the next row.
    EXPECT_EQ(s->lastSpawnIndex, l3);
    int lanes[3] = {l1, l2, l3};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* b = line->Children[static_cast<std::size_t>(i)].Get();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->transform.parent(), &line->transform());
        EXPECT_NEAR(b->transform.position().x, laneX[static_cast<std::size_t>(lanes[i])], 1e-4);
        EXPECT_NEAR(b->transform.localPosition.y, 0, 1e-6);
    }
}

TEST(Spawn, BrokenTypeIndexKeepsTheBlocksMadeSoFar) {
    StageWorld w;
    // Type index 99 stops the row at the second block. The third is not made although its own
    // index is valid, and the line survives with one child.
    Spawner()->SpawnAt(-4, 0, 2, {BlockInfo{2, 0, {}}, BlockInfo{4, 99, {}}, BlockInfo{6, 0, {}}}, 0, 0,
                       false);
    w.Step(1);
    auto lines = engine::World::FindObjectsOfType<SafeLine>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Children.size(), 1u);
}

}  // namespace
