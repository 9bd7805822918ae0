// The spawner's lane choice, by what it promises rather than draw by draw: lanes stay on the
// field, a seed repeats its lanes, the shares of the kinds of move (near the last lane, the right
// edge, the far side, anywhere, at the player) are the ones a level designer relies on, and a
// note's blocks are placed on its line in the lanes chosen one after the other.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "StageWorld.h"
#include "engine/core/Random.h"
#include "stage/obstacles/SafeLine.h"
#include "stage/player/PlayerControl.h"
#include "stage/spawn/SpawnerController.h"

namespace {

using Ravlune::Utils::BlockInfo;

SpawnerController* Spawner() { return engine::World::FindObjectOfType<SpawnerController>(); }

constexpr int kDraws = 20000;
constexpr double kTolerance = 0.015;  // about four standard deviations at this many draws

// How often each spawn point (0..9) is chosen from last lane `last`, over many draws of one seed.
std::array<double, 10> Shares(SpawnerController* s, int last) {
    std::array<double, 10> counts{};
    engine::Random::InitState(7);
    for (int i = 0; i < kDraws; ++i) {
        s->lastSpawnIndex = last;
        int lane = s->ChooseLane();
        EXPECT_GE(lane, 0);
        EXPECT_LE(lane, 9);
        if (lane < 0 || lane > 9) return counts;
        counts[static_cast<std::size_t>(lane)] += 1.0 / kDraws;
    }
    return counts;
}

struct ShareCase {
    const char* what;
    int last;
    bool firstTime;
    std::vector<int> lanes;
    double share;
};

// Without a player the choice is: near the last lane 35 % (70 % on a first game), else the right
// edge 35 % of the rest, else the far side 50/90 of the rest, else any of the nine lanes.
// From lane 3 on a normal game: near = 0.35 + 0.1878 / 3; lane 9 = 0.2275 + 0.2347 + 0.1878 / 9.
const ShareCase kShareCases[] = {
    {"a later row stays near the last lane", 3, false, {2, 3, 4}, 0.413},
    {"or jumps to the right edge, which is also the far side of lane 3", 3, false, {9}, 0.483},
    {"a first game stays near far more often", 3, true, {2, 3, 4}, 0.729},
    {"from the right half the far side is lane 1", 7, false, {1}, 0.256},
    {"and the right edge keeps its own share", 7, false, {9}, 0.248},
    {"at the edge, staying near clamps onto the edge", 9, false, {9}, 0.482},
    {"lanes that no rule aims at only come from the anywhere draw", 7, false, {2, 3, 4, 5}, 0.083},
};

TEST(LaneChoice, EachKindOfMoveKeepsItsShare) {
    for (const ShareCase& c : kShareCases) {
        SCOPED_TRACE(c.what);
        StageOptions o;
        o.firstTime = c.firstTime;
        StageWorld w(o);
        w.controller()->Player = nullptr;
        const std::array<double, 10> shares = Shares(Spawner(), c.last);
        double share = 0;
        for (int lane : c.lanes) share += shares[static_cast<std::size_t>(lane)];
        EXPECT_NEAR(share, c.share, kTolerance);
        EXPECT_EQ(shares[0], 0) << "the controller's own point is only reached by aiming";
    }
}

TEST(LaneChoice, TheFirstRowOfASceneMayTakeAnyLaneAlike) {
    StageWorld w;
    w.controller()->Player = nullptr;
    const std::array<double, 10> shares = Shares(Spawner(), 0);
    EXPECT_EQ(shares[0], 0);
    for (int lane = 1; lane <= 9; ++lane)
        EXPECT_NEAR(shares[static_cast<std::size_t>(lane)], 1.0 / 9, kTolerance) << lane;
}

// With a player a third of the choices aim at it: the nearest spawn point (the lower index on a
// tie), half the time shifted by one lane either way.
TEST(LaneChoice, AimsAtThePlayerAndBreaksTiesTowardTheLowerLane) {
    StageWorld w;
    SpawnerController* s = Spawner();
    ASSERT_EQ(s->spawnPoints.size(), 10u);
    // Between lanes 3 and 4, left of the centre where the controller's own point is.
    const float x3 = s->spawnPoints[3]->transform.position().x,
                x4 = s->spawnPoints[4]->transform.position().x;
    ASSERT_LT(x3, x4) << "lanes run from left to right";
    ASSERT_LT(x4, s->spawnPoints[0]->transform.position().x);
    w.player()->transform.SetPosition({(x3 + x4) / 2, -4.5f, 0});
    const std::array<double, 10> shares = Shares(s, 0);
    // Lane 3: 0.35 * (0.5 + 0.5 / 3) + 0.65 / 9; lanes 2 and 4: 0.35 * 0.5 / 3 + 0.65 / 9.
    EXPECT_NEAR(shares[3], 0.306, kTolerance);
    EXPECT_NEAR(shares[4], 0.131, kTolerance);
    EXPECT_NEAR(shares[2], 0.131, kTolerance);
    EXPECT_NEAR(shares[8], 0.65 / 9, kTolerance) << "far from the player only the anywhere draw";
}

TEST(LaneChoice, ASeedRepeatsItsLanesAndAnotherSeedDoesNot) {
    StageWorld w;
    SpawnerController* s = Spawner();
    auto Run = [&](std::uint64_t seed) {
        engine::Random::InitState(seed);
        s->lastSpawnIndex = 0;
        std::vector<int> lanes;
        for (int i = 0; i < 40; ++i) {
            lanes.push_back(s->ChooseLane());
            s->lastSpawnIndex = lanes.back();
        }
        return lanes;
    };
    EXPECT_EQ(Run(11), Run(11));
    EXPECT_NE(Run(11), Run(12));
}

TEST(Spawn, ChosenLanesChainThroughLastSpawnIndex) {
    StageWorld w;
    SpawnerController* s = Spawner();
    w.controller()->Player = nullptr;
    // The lanes three single choices give from seed 42, each starting from the one before.
    engine::Random::InitState(42);
    s->lastSpawnIndex = 0;
    int chosen[3];
    for (int& lane : chosen) {
        lane = s->ChooseLane();
        s->lastSpawnIndex = lane;
    }

    s->lastSpawnIndex = 0;
    engine::Random::InitState(42);
    s->SpawnAt(-5, 0, 2, {BlockInfo{0, 0, {}}, BlockInfo{0, 0, {}}, BlockInfo{0, 0, {}}}, 3.5f, 7, false);
    EXPECT_EQ(engine::World::FindObjectsOfType<SafeLine>().size(), 0u) << "never created inside the call";
    w.Step(1);
    auto lines = engine::World::FindObjectsOfType<SafeLine>();
    ASSERT_EQ(lines.size(), 1u);
    SafeLine* line = lines[0];
    EXPECT_FLOAT_EQ(line->TimeStamp, 3.5f);
    EXPECT_EQ(line->Index, 7);
    ASSERT_EQ(line->Children.size(), 3u);
    EXPECT_EQ(s->lastSpawnIndex, chosen[2]);
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* b = line->Children[static_cast<std::size_t>(i)].Get();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->transform.parent(), &line->transform());
        EXPECT_NEAR(b->transform.position().x,
                    s->spawnPoints[static_cast<std::size_t>(chosen[i])]->transform.position().x, 1e-4);
        EXPECT_NEAR(b->transform.localPosition.y, 0, 1e-6);
    }
}

TEST(Spawn, ANamedLaneBecomesTheLastLaneToo) {
    StageWorld w;
    SpawnerController* s = Spawner();
    s->SpawnAt(-4, 0, 2, {BlockInfo{6, 0, {}}}, 0, 0, false);
    w.Step(1);
    EXPECT_EQ(s->lastSpawnIndex, 6);
}

TEST(Spawn, BrokenTypeIndexKeepsTheBlocksMadeSoFar) {
    StageWorld w;
    Spawner()->SpawnAt(-4, 0, 2, {BlockInfo{2, 0, {}}, BlockInfo{4, 99, {}}, BlockInfo{6, 0, {}}}, 0, 0,
                       false);
    w.Step(1);
    auto lines = engine::World::FindObjectsOfType<SafeLine>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Children.size(), 1u);
}

}  // namespace
