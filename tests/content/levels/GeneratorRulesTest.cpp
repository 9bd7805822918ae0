// The generator's rules on small made-up songs: unreachable notes are left out, walls keep a
// reachable gap, speeds never fall.
#include <gtest/gtest.h>

#include "Lanes.h"
#include "TimelineAuthor.h"

using namespace levelgen;

namespace {

// 120 BPM; a note every half beat (0.25 s is the Easy tab's floor; 0.3 s here) through the given sections.
SongMusic MadeUpSong(std::vector<std::pair<SectionKind, double>> sections, double length) {
    SongMusic m;
    m.bpm = 120;
    m.length = length;
    for (double t = 0; t < length - 0.5; t += 0.3) m.notes.push_back(t);
    for (std::size_t s = 0; s < sections.size(); ++s) {
        Section sec{sections[s].first, sections[s].second,
                    s + 1 < sections.size() ? sections[s + 1].second : length + 1};
        for (int i = 0; i < static_cast<int>(m.notes.size()); ++i)
            if (m.notes[i] >= sec.start && m.notes[i] < sec.end) {
                if (!sec.HasNotes()) sec.firstNote = i;
                sec.lastNote = i;
            }
        m.sections.push_back(sec);
    }
    m.bigHits = {sections.back().second};
    return m;
}

const std::vector<std::pair<SectionKind, double>> kForm = {
    {SectionKind::Intro, 0},  {SectionKind::Verse, 8}, {SectionKind::Build, 16}, {SectionKind::Drop, 24},
    {SectionKind::Break, 40}, {SectionKind::Drop, 48}, {SectionKind::Outro, 64}};

}  // namespace

TEST(GeneratorRules, TimelinesStartWhenTheFirstLineCanArriveAndKeepAPath) {
    SongMusic m = MadeUpSong(kForm, 72);
    for (TimelineStyle style : {TimelineStyle::Tutorial, TimelineStyle::Standard}) {
        std::vector<TimelineNote> t = AuthorTimeline(m, style);
        ASSERT_FALSE(t.empty());
        EXPECT_GE(t.front().row.time - TravelSeconds(t.front().velocity), 0.1) << "no line is released late";
        std::vector<Row> rows;
        float speed = 0;
        for (const auto& n : t) {
            rows.push_back(n.row);
            EXPECT_GE(n.velocity, speed) << "speeds never fall";
            speed = n.velocity;
        }
        EXPECT_EQ(CheckPath(rows), "");
        EXPECT_LE(speed, style == TimelineStyle::Tutorial ? 5.0f : 7.0f);
    }
}

TEST(GeneratorRules, ThePathRuleRejectsFullRowsAndJumps) {
    Row full{1.0, {}};
    for (int l = 1; l <= 7; ++l) full.blocks.push_back({l});
    EXPECT_NE(CheckPath({full}), "");
    Row left{1.0, {{4}, {5}, {6}, {7}, {8}, {9}}};   // free 1-3
    Row right{1.3, {{1}, {2}, {3}, {4}, {5}, {6}}};  // free 7-9, four lanes away, 0.3 s later
    EXPECT_NE(CheckPath({left, right}), "");
    right.time = 1.5;  // 0.5 s reaches four lanes
    EXPECT_EQ(CheckPath({left, right}), "");
    Row falling{1.0, {{5, BlockType::Gravity, 1, 1}}};  // falls onto lane 1
    EXPECT_TRUE(Blocked(falling).test(1));
}
