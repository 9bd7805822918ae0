// The level rules catch the faults they are meant to catch, on small hand-made timelines.
#include <gtest/gtest.h>

#include "LevelChecks.h"

using Ravlune::Utils::BlockInfo;
using Ravlune::Utils::Note;

namespace {

// The defaults, type 0 and speed 4, let a case spell out only the value it breaks.
Note Row(float order, std::vector<int> lanes, int type = 0, float velocity = 4) {
    Note n;
    n.Order = order;
    n.Velocity = velocity;
    for (int l : lanes) n.Blocks.push_back(BlockInfo{l, type, {}});
    return n;
}

bool Mentions(const std::vector<std::string>& problems, const std::string& text) {
    for (const auto& p : problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(LevelChecks, ASoundTimelineHasNoProblems) {
    // 120 BPM: a beat is 0.5 s; speed 4 travels 2.4 s, so the first note sits after beat 4.8.
    std::vector<Note> t = {Row(6, {1, 2, 3, 7, 8, 9}), Row(8, {4, 5, 6}), Row(10, {5}, 1),
                           Row(12, {2, 8}, 2)};
    // The two directions name opposite edges, so this row takes no lanes beyond 1, 2, 8 and 9 and
    // leaves the middle free.
    t[3].Blocks[0].ForGravityBlock.GravityDirection = 1;
    t[3].Blocks[1].ForGravityBlock.GravityDirection = 2;
    EXPECT_TRUE(levelcheck::CheckTimeline(t, 120, 0, 60).empty());
}

TEST(LevelChecks, EachBrokenRuleIsReported) {
    struct Case {
        const char* what;
        std::vector<Note> timeline;
        const char* problem;
    };
    // Each text is a fragment of the expected message. A case may break further rules as well:
    // order 200 arrives at 100 s in a 60 s song, while the slower line is released at 5.25 - 2.4 =
    // 2.85 s, ahead of the faster one at about 3.63 s.
    const std::vector<Case> cases = {
        {"seven lanes blocked", {Row(6, {1, 2, 3, 4, 5, 6, 7})}, "more than six lanes"},
        {"lane 10", {Row(6, {10})}, "lane outside"},
        {"block type 3", {Row(6, {5}, 3)}, "names no block kind"},
        {"unsorted", {Row(8, {5}), Row(6, {5})}, "comes before"},
        {"released before the start", {Row(2, {5})}, "before the level starts"},
        {"after the song", {Row(200, {5})}, "after the end of the song"},
        {"too fast", {Row(6, {5}, 0, 9)}, "speed outside"},
        {"slower line released before the one ahead",
         {Row(10, {5}, 0, 7), Row(10.5f, {5}, 0, 4)},
         "arrives late"},
        // Free lanes 1-3, then 0.3 s later only 7-9: four lanes away, and 0.3 s reaches two.
        {"gap out of reach", {Row(6, {4, 5, 6, 7, 8, 9}), Row(6.6f, {1, 2, 3, 4, 5, 6})}, "within reach"},
    };
    for (const Case& c : cases) {
        auto problems = levelcheck::CheckTimeline(c.timeline, 120, 0, 60);
        // Only the named problem is looked for, so extra reports do not fail a case.
        EXPECT_TRUE(Mentions(problems, c.problem)) << c.what;
    }
}

TEST(LevelChecks, ModifierRangesOutsideTheNotesAreReported) {
    using Type = BeatsController::ModifierType;
    BeatsController::Modifier ok{Type::ZigZag, 0, 9};
    BeatsController::Modifier tooLong{Type::ZigZag, 5, 10};
    BeatsController::Modifier reversed{Type::Movable, 6, 5};
    BeatsController::Modifier finish{Type::Finish, 3, 4};
    EXPECT_TRUE(levelcheck::CheckRanges({ok}, 10).empty());
    // One problem each: To 10 is past the last index 9, From 6 is above To 5, and Finish spans 3
    // to 4. The valid range adds none.
    EXPECT_EQ(levelcheck::CheckRanges({ok, tooLong, reversed, finish}, 10).size(), 3u);
}

TEST(LevelChecks, ASpeedDropThatReordersReleasesIsReported) {
    std::vector<BeatsController::AutomatedNoteInfo> g(2);
    g[0].Speed = 7;
    g[1].Speed = 4;
    // Travel 12/8.75 = 1.37 s then 2.4 s: 0.3 s apart is not enough, 1.5 s is.
    EXPECT_FALSE(levelcheck::CheckReleaseOrder(g, {10.0, 10.3}).empty());
    // The first line is released at about 8.63 s. The second follows at 11.5 - 2.4 = 9.1 s here,
    // but at 10.3 - 2.4 = 7.9 s above, ahead of the first.
    EXPECT_TRUE(levelcheck::CheckReleaseOrder(g, {10.0, 11.5}).empty());
}
