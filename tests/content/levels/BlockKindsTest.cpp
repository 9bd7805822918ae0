// The block a level names is the block the game spawns. The game boots as a new player's does
// (the real first scene with its block list, the real gameplay scene and its spawner); then every
// row of every shipped level is spawned there, and each block is checked for the component its
// kind implies and for the set-up its kind takes from the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>

#include "ShippedSongs.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/testing/Harness.h"
#include "gameplay/BeatsController.h"
#include "gameplay/GameplayController.h"
#include "root/GameManager.h"
#include "root/Persistent.h"
#include "stage/obstacles/Block.h"
#include "stage/obstacles/BlockKind.h"
#include "stage/obstacles/GravityBlock.h"
#include "stage/obstacles/MovingBlock.h"
#include "stage/obstacles/SafeLine.h"
#include "stage/rehearsal/RehearsalTimeline.h"
#include "stage/spawn/SpawnerController.h"

// Failures name the kinds.
void PrintTo(BlockKind kind, std::ostream* os) {
    *os << (kind == BlockKind::Plain    ? "plain"
            : kind == BlockKind::Moving ? "moving"
                                        : "gravity")
        << " block";
}

namespace {

using Ravlune::Utils::BlockInfo;
using Type = BeatsController::ModifierType;

// The rows a level releases: an authored timeline as written; an automated level as its
// scheduler generates them for the song's Easy notes, with the mirrored block of a drop.
std::vector<std::vector<BlockInfo>> LevelRows(BeatsController& b, std::size_t easyNotes) {
    std::vector<std::vector<BlockInfo>> rows;
    if (!b.AutoGetLevelData) {
        for (const auto& n : b.Timeline) rows.push_back(n.Blocks);
        return rows;
    }
    b.GenerateNotes(easyNotes);
    for (const auto& g : b.GeneratedNotes()) {
        std::vector<BlockInfo> row{{g.SpawnIndex, g.TypeIndex, g.ForGravityBlock}};
        if (g.ModifiedInto == Type::DoubleZigZag)
            row.push_back({10 - g.SpawnIndex, g.TypeIndex, g.ForGravityBlock});
        rows.push_back(std::move(row));
    }
    return rows;
}

// What a spawned block is, told by its components alone; empty when it is no block or two kinds.
std::optional<BlockKind> SpawnedKind(const engine::GameObject& go) {
    const bool block = go.GetComponent<Block>() != nullptr;
    const bool moving = go.GetComponent<MovingBlock>() != nullptr;
    const bool gravity = go.GetComponent<GravityBlock>() != nullptr;
    if (!block || (moving && gravity)) return std::nullopt;
    return moving ? BlockKind::Moving : gravity ? BlockKind::Gravity : BlockKind::Plain;
}

BeatsController* Scheduler(const std::string& scene) {
    std::string error;
    engine::Prefab p =
        engine::Resources::LoadTemplate("SongData/" + scene + "/" + scene + " BeatsController", &error);
    EXPECT_TRUE(p) << scene << ": " << error;
    return p ? p.Get()->GetComponentInChildren<BeatsController>(true) : nullptr;
}

constexpr int kFirstIndex = 1000000;  // line indices of this test, apart from anything the scene makes
constexpr std::size_t kBatch = 40;    // rows spawned per frame

TEST(BlockKinds, EveryShippedLevelSpawnsTheBlocksItNames) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.audio = false;
    o.seed = 3;
    engine::testkit::Harness h(o);
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Boot"), "");
    ASSERT_TRUE(h.StepUntil([] { return engine::SceneManager::GetActiveScene().name() == "InGame"; }, 1500));
    h.Step(2);
    for (auto* r : engine::World::FindObjectsOfType<RehearsalTimeline>()) r->SetEnabled(false);
    auto* gc = engine::World::FindObjectOfType<GameplayController>();
    ASSERT_NE(gc, nullptr);
    SpawnerController* spawner = gc->SpawnerController.Get();
    ASSERT_NE(spawner, nullptr);
    ASSERT_EQ(Persistent::Game()->Blocks.size(), static_cast<std::size_t>(kBlockKindCount))
        << "the first scene lists one template per kind";

    std::map<BlockKind, int> spawned;
    ASSERT_GE(Songs().size(), 2u);
    for (const Song& s : Songs()) {
        SCOPED_TRACE(s.id);
        BeatsController* b = Scheduler(s.scene);
        ASSERT_NE(b, nullptr);
        const std::vector<std::vector<BlockInfo>> rows = LevelRows(*b, s.easy.size());
        ASSERT_FALSE(rows.empty());
        for (std::size_t first = 0; first < rows.size(); first += kBatch) {
            const std::size_t end = std::min(first + kBatch, rows.size());
            for (std::size_t i = first; i < end; ++i)
                spawner->SpawnAt(-5, 0, 0, rows[i], 0, kFirstIndex + static_cast<int>(i), false);
            h.Step(1);
            std::vector<SafeLine*> lines = engine::World::FindObjectsOfType<SafeLine>();
            std::erase_if(lines, [](SafeLine* l) { return l->Index < kFirstIndex; });
            ASSERT_EQ(lines.size(), end - first);
            for (SafeLine* line : lines) {
                const auto& row = rows[static_cast<std::size_t>(line->Index - kFirstIndex)];
                ASSERT_EQ(line->Children.size(), row.size()) << "row " << line->Index - kFirstIndex;
                for (std::size_t k = 0; k < row.size(); ++k) {
                    SCOPED_TRACE("row " + std::to_string(line->Index - kFirstIndex) + " block " +
                                 std::to_string(k));
                    const std::optional<BlockKind> named = BlockKindOf(row[k].TypeIndex);
                    ASSERT_TRUE(named) << "TypeIndex " << row[k].TypeIndex;
                    engine::GameObject* go = line->Children[k].Get();
                    ASSERT_NE(go, nullptr);
                    ASSERT_EQ(SpawnedKind(*go), named);
                    EXPECT_EQ(go->GetComponent<Block>()->Kind(), *named);
                    if (auto* g = go->GetComponent<GravityBlock>()) {
                        EXPECT_FLOAT_EQ(g->DelayTime, row[k].ForGravityBlock.DelayBeats * gc->BeatDuration);
                        const int direction = row[k].ForGravityBlock.GravityDirection;
                        if (direction != 0) {
                            EXPECT_EQ(g->ToLeft, direction == 1);
                        }
                    }
                    ++spawned[*named];
                }
                engine::World::Destroy(line->gameObject());
            }
            h.Step(1);
        }
    }
    EXPECT_GT(spawned[BlockKind::Plain], 0);
    EXPECT_GT(spawned[BlockKind::Moving], 0) << "the levels use moving blocks";
    EXPECT_GT(spawned[BlockKind::Gravity], 0) << "and gravity blocks";
}

}  // namespace
