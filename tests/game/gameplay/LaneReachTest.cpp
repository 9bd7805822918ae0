// Every row of an automated level can be reached in time: the reach model against the real avatar
// and moving block, and the guarantee over generated own-song levels of many kinds of onsets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "../stage/StageWorld.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider2D.h"
#include "gameplay/BeatsController.h"
#include "gameplay/automation/LaneReach.h"
#include "level/OwnSongLevel.h"
#include "stage/obstacles/BlockKind.h"
#include "stage/obstacles/SafeLine.h"
#include "stage/spawn/SpawnerController.h"

using Ravlune::Automation::AvatarReach;
using Ravlune::Automation::BlockedLanes;
using Ravlune::Automation::LaneSet;
using Ravlune::Automation::Row;
using sdk::audioanalysis::Onset;

namespace {

float LaneX(int lane) { return (static_cast<float>(lane) - 5.0f) * AvatarReach{}.laneSpacing; }

// Onset sets a level generator must cope with.
std::vector<std::vector<Onset>> OnsetSets(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> strength(0.05f, 2.0f);
    std::vector<std::vector<Onset>> sets(5);
    for (float t = 0.1f; t < 150; t += 0.03f) sets[0].push_back({t, strength(rng)});  // 30 ms apart
    for (float b = 0; b < 200; b += 25)                                               // bursts, silences
        for (float t = b; t < b + 5; t += 0.1f) sets[1].push_back({t, strength(rng)});
    std::exponential_distribution<float> gap(3);
    for (float t = 0.3f; t < 240; t += 0.1f + gap(rng)) sets[2].push_back({t, strength(rng)});
    for (float t = 0.2f; t < 120; t += 0.1f) sets[3].push_back({t, std::fmod(t, 0.4f) < 0.1f ? 2.0f : 0.1f});
    for (float t = 60; t < 61; t += 0.1f) sets[4].push_back({t, 1});  // one burst after a minute of silence
    return sets;
}

}  // namespace

// The model's geometry is the stage's: lanes, block and avatar sizes, where lines start and meet.
TEST(AvatarReach, TheModelsGeometryIsTheStages) {
    const AvatarReach reach;
    for (const char* scene : {"CustomLevel", "InGame"}) {
        StageWorld w({.scene = scene});
        auto* spawner = engine::World::FindObjectOfType<SpawnerController>();
        ASSERT_NE(spawner, nullptr);
        w.Step(1);
        ASSERT_EQ(spawner->spawnPointCount(), 10) << "the spawner's own point and nine lanes";
        for (int lane = 1; lane <= 9; ++lane)
            EXPECT_NEAR(spawner->spawnPoints[static_cast<std::size_t>(lane)]->transform.position().x,
                        LaneX(lane), 1e-4f)
                << scene << " lane " << lane;
        auto* avatar = w.player()->GetComponent<engine::CircleCollider2D>();
        ASSERT_NE(avatar, nullptr);
        EXPECT_NEAR(w.player()->transform.position().y, -1.0f, 1e-4f) << "the avatar on the beat line";
        EXPECT_NEAR(reach.travel, BeatsController::kSpawnHeight - w.player()->transform.position().y, 1e-4f);
        for (const char* block : {"Prefabs/Block", "Prefabs/MovingBlock", "Prefabs/GravityBlock"}) {
            engine::GameObject* b = w.Spawn(block, {0, 20, 0});
            auto* box = b->GetComponent<engine::BoxCollider2D>();
            ASSERT_NE(box, nullptr) << block;
            EXPECT_LE(std::max(box->size.x, box->size.y) / 2 + avatar->radius, reach.hitHalfSize + 1e-4f)
                << block;
        }
    }
}

// A drag at the model's speed brings the real avatar to the lane in the model's time.
TEST(AvatarReach, TheRealAvatarMakesTheMoveInTheModelsTime) {
    StageWorld w({.scene = "CustomLevel"});
    w.EnableInput();
    const AvatarReach reach;
    auto* player = w.player();
    ASSERT_NE(player, nullptr);
    for (int lanes : {1, 3, 6}) {
        const float from = player->transform.position().x;
        const float distance = static_cast<float>(lanes) * reach.laneSpacing;
        // Pixels: the avatar's target moves Sensivity / 60 world units a pixel (Sensivity 0.9).
        const float pixels = distance / (0.9f / 60.0f) * (from > 0 ? -1.0f : 1.0f);
        const int frames = std::max(1, static_cast<int>(std::ceil(distance / reach.dragSpeed * 60)));
        const float target = from + (from > 0 ? -distance : distance);
        int taken = 0;
        engine::Vec2 start{270, 768};
        w.harness().PointerDown(start);
        w.Step(1);
        for (int i = 1; i <= frames; ++i) {
            w.harness().PointerMove(
                start + engine::Vec2{pixels * static_cast<float>(i) / static_cast<float>(frames), 0});
            w.Step(1);
            ++taken;
        }
        while (std::fabs(player->transform.position().x - target) > reach.settleTolerance && taken < 120) {
            w.Step(1);
            ++taken;
        }
        w.harness().PointerUp(start);
        w.Step(20);
        EXPECT_LE(static_cast<float>(taken) / 60.0f, reach.MoveTime(distance) + 1e-3f) << lanes << " lanes";
    }
}

// The lanes a moving block takes as its line passes the beat line, from the real block.
TEST(AvatarReach, AMovingBlocksSweepCoversTheRealBlock) {
    const AvatarReach reach;
    for (float speed : {5.0f, 6.25f, 8.75f})
        for (int lane : {1, 3, 5, 8}) {
            StageWorld w({.scene = "CustomLevel"});
            engine::World::FindObjectOfType<SpawnerController>()->SpawnAt(
                -speed, 0, 0, {{lane, TypeIndexOf(BlockKind::Moving), {}}}, 0, 0, false);
            w.Step(1);
            auto lines = engine::World::FindObjectsOfType<SafeLine>();
            ASSERT_EQ(lines.size(), 1u);
            engine::Ref<engine::GameObject> block = lines[0]->Children[0];
            LaneSet seen;
            bool passed = false;
            for (int i = 0; i < 600 && block; ++i) {
                w.Step(1);
                if (!block) break;
                engine::Vec3 p = block->transform.position();
                if (std::fabs(p.y - (-1.0f)) < reach.hitHalfSize) passed = true;
                if (std::fabs(p.y - (-1.0f)) < reach.hitHalfSize)
                    for (int l = 1; l <= 9; ++l)
                        if (std::fabs(LaneX(l) - p.x) < reach.hitHalfSize)
                            seen.set(static_cast<std::size_t>(l));
            }
            EXPECT_TRUE(passed) << "the block passed the beat line";
            LaneSet model = BlockedLanes(Row{0, speed, lane, false, true}, reach);
            EXPECT_EQ((seen & ~model).none(), true)
                << "lane " << lane << " at " << speed << ": real " << seen << ", model " << model;
        }
}

TEST(LaneReach, ARowTooCloseToTheOneBeforeIsMovedOutOfTheAvatarsWay) {
    const AvatarReach reach;
    // A block in 5, then, 0.15 s later, one in 2: the avatar may be in 1 to 3, and the only lanes
    // left open lie beyond the first block, which it cannot cross while that passes.
    std::vector<Row> rows = {{1.0f, 6.0f, 5, false, false}, {1.15f, 6.0f, 2, false, false}};
    EXPECT_EQ(Ravlune::Automation::FirstUnreachableRow(rows, reach), 1);
    auto changed = Ravlune::Automation::KeepWithinReach(rows, reach);
    EXPECT_EQ(changed, (std::vector<std::size_t>{1}));
    EXPECT_EQ(rows[1].lane, 1) << "the nearest lane that leaves the avatar a way";
    EXPECT_EQ(Ravlune::Automation::FirstUnreachableRow(rows, reach), -1);

    // With time to move, the same rows stay as they are.
    std::vector<Row> apart = {{1.0f, 6.0f, 5, false, false}, {1.8f, 6.0f, 2, false, false}};
    EXPECT_TRUE(Ravlune::Automation::KeepWithinReach(apart, reach).empty());
    EXPECT_EQ(apart[1].lane, 2);

    // Rows read together keep a lane open through both. A pair in 3 and 7 leaves 1, 5 and 9 open;
    // a block in 7 close after it keeps them so, one in 5 would shut the avatar in 5 out of reach.
    std::vector<Row> pattern = {{1.0f, 6.0f, 3, true, false}, {1.4f, 6.0f, 7, false, false}};
    EXPECT_TRUE(Ravlune::Automation::KeepWithinReach(pattern, reach).empty());
    std::vector<Row> shut = {{1.0f, 6.0f, 3, true, false}, {1.4f, 6.0f, 5, false, false}};
    EXPECT_EQ(Ravlune::Automation::FirstUnreachableRow(shut, reach), 1);
    std::vector<Row> walled = {{1.0f, 6.0f, 3, true, false}, {1.4f, 6.0f, 1, true, false}};
    EXPECT_EQ(Ravlune::Automation::FirstUnreachableRow(walled, reach), 1) << "pairs in 3/7 and 1/9 close all";
}

// Over own-song levels of many onset sets and seeds, through the shipped own-song template: every
// row is reachable, and a player who always steps to the nearest free lane always has the time.
TEST(LaneReach, EveryGeneratedOwnSongLevelIsWithinReach) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.audio = false;
    engine::testkit::Harness h(o);
    engine::Prefab templ =
        engine::Resources::LoadTemplate("SongData/CustomLevel/CustomLevel BeatsController");
    ASSERT_TRUE(templ);
    auto* b = engine::World::Instantiate(templ, std::nullopt, std::nullopt)->GetComponent<BeatsController>();
    ASSERT_NE(b, nullptr);
    const AvatarReach reach;
    std::size_t levels = 0, moved = 0, rowsSeen = 0, shapedBefore = 0, shapedAfter = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        engine::Random::InitState(seed);
        for (float tempo : {0.0f, 90.0f, 151.0f})
            for (const auto& onsets : OnsetSets(seed)) {
                auto level = Ravlune::Level::OwnSongLevelNotes(onsets, tempo, onsets.back().timestamp + 2);
                b->GenerateNotes(level.size());
                for (const Row& r : b->ReachRows(level)) shapedBefore += r.mirrored || r.moving;
                moved += b->KeepWithinReach(level);
                for (const Row& r : b->ReachRows(level)) shapedAfter += r.mirrored || r.moving;
                auto rows = b->ReachRows(level);
                ++levels;
                rowsSeen += rows.size();
                ASSERT_EQ(Ravlune::Automation::FirstUnreachableRow(rows, reach), -1) << "seed " << seed;
                std::mt19937 pick(seed);
                int at = 5;
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    LaneSet blocked = BlockedLanes(rows[i], reach);
                    ASSERT_TRUE(rows[i].lane != 0) << "the own-song template names every lane";
                    if (!blocked.test(static_cast<std::size_t>(at))) continue;
                    int best = 99;
                    std::vector<int> nearest;
                    for (int l = 1; l <= 9; ++l) {
                        if (blocked.test(static_cast<std::size_t>(l))) continue;
                        int d = std::abs(l - at);
                        if (d < best) nearest.clear(), best = d;
                        if (d == best) nearest.push_back(l);
                    }
                    ASSERT_FALSE(nearest.empty());
                    float free = i == 0 ? 10.0f
                                        : (rows[i].time - reach.HalfWindow(rows[i].lineSpeed)) -
                                              (rows[i - 1].time + reach.HalfWindow(rows[i - 1].lineSpeed));
                    ASSERT_LE(reach.MoveTime(static_cast<float>(best) * reach.laneSpacing), free)
                        << "row " << i << " at " << rows[i].time << " s, seed " << seed;
                    at = nearest[pick() % nearest.size()];
                }
            }
    }
    EXPECT_GT(rowsSeen, 1000u);
    EXPECT_GT(moved, 0u) << "the dense sets must have needed moving";
    EXPECT_EQ(levels, 6u * 3u * 5u);
    // Mending moves blocks; it must not flatten the patterns to single blocks to pass.
    std::printf("rows %zu, moved %zu, pairs and moving rows %zu of %zu kept\n", rowsSeen, moved, shapedAfter,
                shapedBefore);
    EXPECT_GE(shapedAfter * 3, shapedBefore * 2) << "pairs and moving blocks kept";
}
