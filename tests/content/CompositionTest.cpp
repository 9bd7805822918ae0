// The compositions as MIDI: every song's notes are clean (no note restarted while the same key
// still sounds on its channel), and each song keeps to the tempo and length the game is made for.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "compose/Arranger.h"
#include "midi/TempoMap.h"
#include "songs/Songs.h"

namespace {

// Each part is checked on its own, so two parts may hold the same key at once. A restart exactly
// at the end of the previous note passes: after a note at tick 0 lasting 120, the next may start
// at 120 but not at 119.
TEST(Compositions, NoKeyIsStruckAgainWhileItStillSounds) {
    for (const songmaker::SongPlan& plan : songmaker::AllSongs()) {
        const songmaker::Composition song = songmaker::Arrange(plan);
        for (const songmaker::Part& part : song.parts) {
            std::map<int, std::vector<const songmaker::MidiNote*>> byKey;
            // The pointers refer to notes inside song, which must outlive byKey.
            for (const auto& n : part.notes) byKey[n.note].push_back(&n);
            for (auto& [key, notes] : byKey) {
                // Notes need not arrive in time order, and comparing neighbours only works once
                // they are sorted.
                std::stable_sort(notes.begin(), notes.end(),
                                 [](const auto* a, const auto* b) { return a->tick < b->tick; });
                for (std::size_t i = 1; i < notes.size(); ++i)
                    ASSERT_GE(notes[i]->tick, notes[i - 1]->tick + notes[i - 1]->duration)
                        << plan.fileName << " " << part.name << " key " << key << " at tick "
                        << notes[i]->tick;
            }
        }
    }
}

TEST(Compositions, KeepToTheGamesTempoAndLength) {
    for (const songmaker::SongPlan& plan : songmaker::AllSongs()) {
        const songmaker::Composition song = songmaker::Arrange(plan);
        const songmaker::TempoMap tempo(song.ticksPerQuarter, song.tempoMap);
        // Integrates over the tempo changes up to the last tick, so the length limits hold in real
        // seconds.
        const double seconds = tempo.Seconds(song.endTick);
        EXPECT_GE(seconds, 60.0) << plan.fileName;
        EXPECT_LE(seconds, 150.0) << plan.fileName;
        for (const auto& t : song.tempoMap) {
            EXPECT_GE(t.bpm, 85.0) << plan.fileName;
            EXPECT_LE(t.bpm, 185.0) << plan.fileName;
        }
        // Must stop the test when there are no sections, because front() and back() on an empty
        // list are undefined.
        ASSERT_FALSE(song.sections.empty());
        EXPECT_EQ(song.sections.front().kind, songmaker::SectionKind::Intro) << plan.fileName;
        EXPECT_EQ(song.sections.back().kind, songmaker::SectionKind::Outro) << plan.fileName;
        EXPECT_TRUE(std::any_of(song.sections.begin(), song.sections.end(), [](const auto& s) {
            return s.kind == songmaker::SectionKind::Drop;
        })) << plan.fileName;
    }
}

}  // namespace
