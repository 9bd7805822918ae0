// Every song of the database has a scheduler template the game loads, and its level is sound:
// authored timelines keep the path rules, automated modifiers fit the song's Easy notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "LevelChecks.h"
#include "ShippedSongs.h"
#include "engine/core/Resources.h"
#include "engine/testing/Harness.h"
#include "gameplay/BeatsController.h"
#include "stage/obstacles/BlockKind.h"

using Type = BeatsController::ModifierType;

namespace {

class LevelTemplates : public ::testing::Test {
protected:
    static engine::testkit::HarnessOptions Options() {
        engine::testkit::HarnessOptions o;
        o.resourceDir = RAVLUNE_RESOURCE_DIR;
        o.audio = false;
        return o;
    }
    engine::testkit::Harness harness_{Options()};

    // The scheduler of a scene's template, as the gameplay controller would load it.
    static BeatsController* Scheduler(const std::string& scene) {
        std::string error;
        engine::Prefab p =
            engine::Resources::LoadTemplate("SongData/" + scene + "/" + scene + " BeatsController", &error);
        EXPECT_TRUE(p) << scene << ": " << error;
        return p ? p.Get()->GetComponentInChildren<BeatsController>(true) : nullptr;
    }
};

}  // namespace

TEST_F(LevelTemplates, EverySongHasItsSchedulerAndChart) {
    ASSERT_GE(Songs().size(), 2u) << "the database is read";
    for (const Song& s : Songs()) {
        SCOPED_TRACE(s.id);
        EXPECT_FALSE(s.easy.empty());
        EXPECT_GT(s.length, 30);
        BeatsController* b = Scheduler(s.scene);
        ASSERT_NE(b, nullptr);
        bool timeline = s.scene == "Song01" || s.scene == "Song02";
        EXPECT_EQ(b->AutoGetLevelData, !timeline);
        EXPECT_FALSE(b->BeatPosition) << "the scene's beat line is used";
        if (timeline) {
            EXPECT_GE(b->Timeline.size(), s.easy.size() * 3 / 4) << "most Easy notes become rows";
        } else {
            EXPECT_TRUE(b->Timeline.empty());
            EXPECT_FALSE(b->Modifiers.empty());
        }
    }
}

TEST_F(LevelTemplates, TimelinesAreSortedInsideTheSongAndLeaveAPath) {
    for (const Song& s : Songs()) {
        BeatsController* b = Scheduler(s.scene);
        if (!b || b->AutoGetLevelData) continue;
        SCOPED_TRACE(s.id);
        for (const auto& p : levelcheck::CheckTimeline(b->Timeline, b->Tempo, b->Offset, s.length))
            ADD_FAILURE() << p;
        // Rows sit on Easy notes, so the blocks land on the music.
        for (const auto& n : b->Timeline) {
            double t = (n.Order + b->Offset) * b->BeatDuration();
            auto it = std::lower_bound(s.easy.begin(), s.easy.end(), t - 0.01);
            EXPECT_TRUE(it != s.easy.end() && *it <= t + 0.01) << "row at " << t << " s is on no Easy note";
        }
    }
}

TEST_F(LevelTemplates, TimelinesUseEveryPatternKindAndBigHitsShake) {
    BeatsController* b = Scheduler("Song02");
    ASSERT_NE(b, nullptr);
    std::map<int, int> types, widths;
    std::map<Ravlune::Utils::ShockLevel, int> shocks;
    float slowest = 10, fastest = 0;
    for (const auto& n : b->Timeline) {
        widths[static_cast<int>(n.Blocks.size())]++;
        for (const auto& bl : n.Blocks) types[bl.TypeIndex]++;
        shocks[n.CameraShock]++;
        slowest = std::min(slowest, n.Velocity);
        fastest = std::max(fastest, n.Velocity);
    }
    EXPECT_GT(widths[1], 0) << "single blocks";
    EXPECT_GT(widths[2], 0) << "pairs";
    EXPECT_GT(widths[3], 0) << "stairs";
    EXPECT_GT(widths[6], 0) << "walls with a gap";
    EXPECT_GT(types[TypeIndexOf(BlockKind::Moving)], 0) << "moving blocks on accents";
    EXPECT_GT(types[TypeIndexOf(BlockKind::Gravity)], 0) << "gravity blocks on accents";
    EXPECT_GT(shocks[Ravlune::Utils::ShockLevel::Hard], 0) << "drops hit hard";
    EXPECT_LT(shocks[Ravlune::Utils::ShockLevel::Hard] + shocks[Ravlune::Utils::ShockLevel::Medium],
              static_cast<int>(b->Timeline.size()) / 4)
        << "big shakes stay rare";
    EXPECT_FLOAT_EQ(slowest, 4);
    EXPECT_GE(fastest, 6.5f) << "speed rises with the sections";
}

TEST_F(LevelTemplates, TheTutorialIsGentle) {
    BeatsController* b = Scheduler("Song01");
    ASSERT_NE(b, nullptr);
    int special = 0;
    for (const auto& n : b->Timeline) {
        EXPECT_EQ(n.Blocks.size(), 1u) << "single blocks only, at order " << n.Order;
        EXPECT_LE(n.Velocity, 5) << "slow lines";
        EXPECT_NE(n.CameraShock, Ravlune::Utils::ShockLevel::Hard);
        for (const auto& bl : n.Blocks) special += bl.TypeIndex != TypeIndexOf(BlockKind::Plain) ? 1 : 0;
    }
    EXPECT_GE(special, 1) << "the tutorial shows a moving or gravity block";
    EXPECT_LE(special, 4) << "but only a few";
}

TEST_F(LevelTemplates, ModifiersFitEachSongsEasyNotes) {
    for (const Song& s : Songs()) {
        BeatsController* b = Scheduler(s.scene);
        if (!b || !b->AutoGetLevelData) continue;
        SCOPED_TRACE(s.id);
        const int count = static_cast<int>(s.easy.size());
        for (const auto& p : levelcheck::CheckRanges(b->Modifiers, count)) ADD_FAILURE() << p;
        b->GenerateNotes(s.easy.size());
        const auto& g = b->GeneratedNotes();
        for (const auto& p : levelcheck::CheckReleaseOrder(g, s.easy)) ADD_FAILURE() << p;
        for (std::size_t i = 0; i < g.size(); ++i)
            EXPECT_NE(g[i].SpawnIndex, 0) << "note " << i << " is on no lane walk";
        bool hasBuild = false, hasDrop = false;  // sections with moving blocks and mirrored pairs
        for (const auto& m : b->Modifiers) {
            hasBuild = hasBuild || m.Type == Type::Movable;
            hasDrop = hasDrop || m.Type == Type::DoubleZigZag;
        }
        int shocks = 0, doubles = 0, moving = 0;
        for (const auto& n : g) {
            shocks += n.ShockLevel != Ravlune::Utils::ShockLevel::None ? 1 : 0;
            doubles += n.ModifiedInto == Type::DoubleZigZag ? 1 : 0;
            moving += n.TypeIndex == TypeIndexOf(BlockKind::Moving) ? 1 : 0;
        }
        EXPECT_GT(shocks, 2) << "section starts shake";
        EXPECT_TRUE(hasDrop) << "every song has a drop";
        EXPECT_EQ(doubles > 0, hasDrop) << "drops have mirrored pairs";
        EXPECT_EQ(moving > 0, hasBuild) << "builds, and only builds, have moving blocks";
        EXPECT_GT(g.back().Speed, g.front().Speed) << "the speed ramps up";
    }
}

TEST_F(LevelTemplates, TheOwnSongLevelSuitsAnyLength) {
    BeatsController* b = Scheduler("CustomLevel");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->AutoGetLevelData);
    EXPECT_TRUE(b->Timeline.empty());
    for (std::size_t count : {1u, 37u, 300u, 4000u}) {
        SCOPED_TRACE(count);
        b->GenerateNotes(count);
        const auto& g = b->GeneratedNotes();
        ASSERT_EQ(g.size(), count);
        std::vector<double> times;  // onsets a steady 0.3 s apart
        for (std::size_t i = 0; i < count; ++i) times.push_back(3.0 + 0.3 * static_cast<double>(i));
        for (const auto& p : levelcheck::CheckReleaseOrder(g, times)) ADD_FAILURE() << p;
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_NE(g[i].SpawnIndex, 0) << "note " << i << " is on no lane walk";
        EXPECT_LE(g.back().Speed, 6.5f);
    }
}
