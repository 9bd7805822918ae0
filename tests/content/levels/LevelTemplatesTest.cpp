// Every song of the database has a scheduler template the game loads, and its level is sound:
// authored timelines keep the path rules and sit on the song's Easy notes, they get faster and
// fuller down the list, and the own-song level's modifiers fit any number of onsets.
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
        // Authored lanes: what a level asks is the same on every run.
        EXPECT_FALSE(b->AutoGetLevelData);
        EXPECT_FALSE(b->BeatPosition) << "the scene's beat line is used";
        EXPECT_GE(b->Timeline.size(), s.easy.size() * 3 / 4) << "most Easy notes become rows";
        EXPECT_TRUE(b->Modifiers.empty());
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
    EXPECT_GE(fastest, 6.0f) << "speed rises with the sections";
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

// Down the list (by the database's order, the tutorial and hidden songs aside) the top speed never
// falls, and the last song is clearly faster and fuller than the first (blocks a minute, mean
// speed). In between a song's own chart decides how dense it is; docs/levels.md measures the rise
// of the work in the game.
TEST_F(LevelTemplates, LaterSongsAreFasterAndFuller) {
    std::vector<std::pair<int, const Song*>> list;
    auto table = engine::ReadTextFile(RAVLUNE_RESOURCE_DIR "/GameDatabase/SongCSVDatabase.csv");
    ASSERT_TRUE(table);
    for (const Song& s : Songs()) {
        const std::size_t at = table->find(s.id + ",");
        ASSERT_NE(at, std::string::npos);
        const std::string line = table->substr(at, table->find('\n', at) - at);
        std::vector<std::string> cells;
        for (std::size_t from = 0, comma; from <= line.size(); from = comma + 1) {
            comma = line.find(',', from);
            if (comma == std::string::npos) comma = line.size();
            cells.push_back(line.substr(from, comma - from));
        }
        ASSERT_GE(cells.size(), 12u);
        if (s.scene == "Song01" || cells[8] == "100") continue;
        list.push_back({std::stoi(cells[9]), &s});
    }
    std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first < b.first; });
    ASSERT_GE(list.size(), 3u);
    float top = 0;
    std::vector<double> blocksPerMinute, meanSpeed;
    for (auto [order, s] : list) {
        SCOPED_TRACE(s->id);
        BeatsController* b = Scheduler(s->scene);
        ASSERT_NE(b, nullptr);
        ASSERT_GE(b->Timeline.size(), 2u);
        float fastest = 0;
        double blocks = 0, speed = 0;
        for (const auto& n : b->Timeline) {
            fastest = std::max(fastest, n.Velocity);
            blocks += static_cast<double>(n.Blocks.size());
            speed += n.Velocity;
        }
        EXPECT_GE(fastest, top) << "a later song's top speed is lower";
        top = fastest;
        const double minutes =
            (b->Timeline.back().Order - b->Timeline.front().Order) * b->BeatDuration() / 60.0;
        blocksPerMinute.push_back(blocks / minutes);
        meanSpeed.push_back(speed / static_cast<double>(b->Timeline.size()));
    }
    EXPECT_GT(blocksPerMinute.back(), 1.5 * blocksPerMinute.front());
    EXPECT_GT(meanSpeed.back(), meanSpeed.front() + 0.3);
}
