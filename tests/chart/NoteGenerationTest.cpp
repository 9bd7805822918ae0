/*
 * Checks the notes GetNotes derives from valid charts: their seconds across tempo changes, order,
 * chords, types and ends, and the tempo reported with them. All but one of the charts come from
 * WriteChart, which takes a note as start tick, length, key, velocity and an optional channel.
 * Decode makes the call and gathers what both callbacks receive into an Outcome, which the tests
 * then inspect.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "ChartBytes.h"
#include "chart/NoteGeneration.h"
#include "chartwriter/ChartWriter.h"

using namespace Lumetra::ContentReader;
using charttest::Bytes;

namespace {

// The call counts stand apart from the values, so a success with no notes can be told from a
// callback that never ran.
struct Outcome {
    int notesCalls = 0;
    int errorCalls = 0;
    std::vector<NoteData> notes;
    float tempo = 0;
    std::string error;
};

// The callbacks fill a local variable by reference, which works only because GetNotes calls back
// before it returns; the last test here checks that.
Outcome Decode(const Bytes& bytes, NoteTab tab = NoteTab::Easy) {
    Outcome out;
    NoteGeneration::GetNotes(
        bytes, tab,
        [&](std::vector<NoteData> notes, float tempo) {
            ++out.notesCalls;
            out.notes = std::move(notes);
            out.tempo = tempo;
        },
        [&](std::string error) {
            ++out.errorCalls;
            out.error = std::move(error);
        });
    return out;
}

// Ticks per quarter note: at 120 BPM, 480 ticks last half a second.
constexpr std::uint16_t kPpq = 480;

}  // namespace

TEST(NoteGeneration, TempoChangesPlaceNotesOnTheirSeconds) {
    // 120 BPM for one bar (2 s), then 60 BPM (1 s a quarter), then 240 BPM from tick 3840.
    const Bytes chart = chartwriter::WriteChart(kPpq, {{0, 120.0}, {1920, 60.0}, {3840, 240.0}},
                                                {{"Easy",
                                                  {{0, 240, 60, 100},
                                                   {960, 480, 61, 100},
                                                   {1920, 480, 62, 100},
                                                   {2400, 960, 63, 100},
                                                   {3840, 480, 64, 100},
                                                   {4320, 480, 65, 100}}}});
    const Outcome out = Decode(chart);
    ASSERT_EQ(out.errorCalls, 0) << out.error;
    ASSERT_EQ(out.notesCalls, 1);
    struct Expected {
        float time, duration;
        int key;
    };
    // The note at tick 2400 comes after 2 s at 120 BPM and one quarter at 60 BPM, so at 3 s, and
    // its 960 ticks last 2 s. Tick 3840 is 2 + 4 = 6 s, and the quarter from there to 4320 takes
    // 0.25 s at 240 BPM.
    const Expected expected[] = {{0.0f, 0.25f, 60}, {1.0f, 0.5f, 61},  {2.0f, 1.0f, 62},
                                 {3.0f, 2.0f, 63},  {6.0f, 0.25f, 64}, {6.25f, 0.25f, 65}};
    ASSERT_EQ(out.notes.size(), std::size(expected));
    for (std::size_t i = 0; i < out.notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(out.notes[i].timeAppear, expected[i].time, 1e-5);
        EXPECT_NEAR(out.notes[i].duration, expected[i].duration, 1e-5);
        EXPECT_EQ(out.notes[i].stringIndex, expected[i].key);
        // nodeID numbers the notes from 0 in their final order.
        EXPECT_EQ(out.notes[i].nodeID, static_cast<int>(i));
    }
    // The first note is at tick 0, so the later tempos are not the one reported.
    EXPECT_FLOAT_EQ(out.tempo, 120.0f);
}

TEST(NoteGeneration, WithoutTempoEventsTimeRunsAt120Bpm) {
    // Tick 288 at 96 ticks a quarter is three quarters of 0.5 s each, so 1.5 s. The division
    // differs from kPpq, so a fixed 480 would show up as a wrong time.
    const Outcome out = Decode(chartwriter::WriteChart(96, {}, {{"Easy", {{96 * 3, 96, 40, 90}}}}));
    ASSERT_EQ(out.notes.size(), 1u);
    EXPECT_FLOAT_EQ(out.notes[0].timeAppear, 1.5f);
    EXPECT_FLOAT_EQ(out.tempo, 120.0f);
}

TEST(NoteGeneration, ReportsTheTempoInForceAtTheFirstNote) {
    // The first note sounds before the first tempo event, so the default tempo is in force.
    const Bytes late = chartwriter::WriteChart(kPpq, {{960, 90.0}}, {{"Easy", {{0, 10, 60, 1}}}});
    EXPECT_FLOAT_EQ(Decode(late).tempo, 120.0f);
    // The first note, at tick 1000, comes after the change at tick 960, so 90 BPM is in force and
    // not the chart's opening 150.
    const Bytes later =
        chartwriter::WriteChart(kPpq, {{0, 150.0}, {960, 90.0}}, {{"Easy", {{1000, 10, 60, 1}}}});
    // 60000000 / 666667 is about 89.99996, too far from 90 for EXPECT_FLOAT_EQ.
    EXPECT_NEAR(Decode(later).tempo, 90.0f, 1e-3);  // 90 BPM is stored as 666667 µs
}

TEST(NoteGeneration, ZeroNotesIsSuccessWithTheFirstTempo) {
    // With no note to go by, the first tempo event counts even though it comes at tick 480; the
    // default of 120 would be wrong here.
    const Outcome out = Decode(chartwriter::WriteChart(kPpq, {{480, 100.0}}, {{"Easy", {}}}));
    EXPECT_EQ(out.errorCalls, 0);
    EXPECT_EQ(out.notesCalls, 1);
    EXPECT_TRUE(out.notes.empty());
    EXPECT_FLOAT_EQ(out.tempo, 100.0f);
}

TEST(NoteGeneration, ReadsOnlyTheTabAskedFor) {
    // The tabs differ in keys and in number of notes, so reading a wrong tab or mixing two shows
    // up at once.
    const Bytes chart = chartwriter::WriteChart(kPpq, {{0, 120.0}},
                                                {{"SupperEasy", {{0, 1, 1, 1}}},
                                                 {"Easy", {{480, 1, 2, 1}, {960, 1, 3, 1}}},
                                                 {"Hard", {{0, 1, 4, 1}, {1, 1, 5, 1}, {2, 1, 6, 1}}}});
    const struct {
        NoteTab tab;
        std::vector<int> keys;
    } cases[] = {{NoteTab::SupperEasy, {1}}, {NoteTab::Easy, {2, 3}}, {NoteTab::Hard, {4, 5, 6}}};
    for (const auto& c : cases) {
        const Outcome out = Decode(chart, c.tab);
        std::vector<int> keys;
        for (const NoteData& n : out.notes) keys.push_back(n.stringIndex);
        EXPECT_EQ(keys, c.keys) << TabName(c.tab);
    }
    // Expert is a valid tab that this chart lacks, which gives an error and not an empty list of
    // notes.
    const Outcome missing = Decode(chart, NoteTab::Expert);
    EXPECT_EQ(missing.notesCalls, 0);
    EXPECT_EQ(missing.errorCalls, 1);
    EXPECT_EQ(missing.error, "the chart has no \"Expert\" tab");
}

TEST(NoteGeneration, SortsNotesAndDescribesChords) {
    // Written out of order; two chords. Channels carry the note type.
    const Bytes chart = chartwriter::WriteChart(kPpq, {{0, 120.0}},
                                                {{"Easy",
                                                  {{960, 10, 70, 90, 2},
                                                   {0, 10, 50, 90, 0},
                                                   {960, 10, 71, 90, 3},
                                                   {480, 10, 60, 90, 1},
                                                   {960, 10, 72, 90, 9}}}});
    const Outcome out = Decode(chart);
    ASSERT_EQ(out.notes.size(), 5u);
    // The three notes at tick 960 share 1.0 s: noteOrder counts them from 0, and each carries the
    // chord's size, 3, in numberNoteID. Channels 1, 2 and 3 give Multi, Slash and Shake; channel 9
    // gives Single, just as channel 0 does.
    const struct {
        float time;
        int key, order, count;
        NoteDataType type;
        bool slash, shake;
    } expected[] = {{0.0f, 50, 0, 1, NoteDataType::Single, false, false},
                    {0.5f, 60, 0, 1, NoteDataType::Multi, false, false},
                    {1.0f, 70, 0, 3, NoteDataType::Slash, true, false},
                    {1.0f, 71, 1, 3, NoteDataType::Shake, false, true},
                    {1.0f, 72, 2, 3, NoteDataType::Single, false, false}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const NoteData& n = out.notes[i];
        EXPECT_FLOAT_EQ(n.timeAppear, expected[i].time);
        EXPECT_EQ(n.stringIndex, expected[i].key);
        EXPECT_EQ(n.noteOrder, expected[i].order);
        EXPECT_EQ(n.numberNoteID, expected[i].count);
        EXPECT_EQ(n.type, expected[i].type);
        EXPECT_EQ(n.isSlash, expected[i].slash);
        EXPECT_EQ(n.isShake, expected[i].shake);
        EXPECT_EQ(n.nodeID, static_cast<int>(i));
    }
}

TEST(NoteGeneration, PairsNoteOffsOldestFirstAndClosesOpenNotesAtTrackEnd) {
    using namespace charttest;
    // Key 60 struck twice before any release; a note-on of velocity 0 is a release; key 62 is
    // never released and lasts to the end of the track (tick 1920).
    const Bytes chart = Join({Header(1, 2, kPpq), Track({Name("Conductor"), End()}),
                              Track({Name("Easy"), Event(0, {0x90, 60, 100}), Event(480, {0x90, 60, 100}),
                                     Event(480, {0x80, 60, 0}), Event(0, {0x90, 62, 80}),
                                     Event(480, {0x90, 60, 0}), Event(480, {0xFF, 0x2F, 0x00})})});
    const Outcome out = Decode(chart);
    ASSERT_EQ(out.notes.size(), 3u) << out.error;
    // Without tempo events 480 ticks last 0.5 s. The release at 960 ends the strike from 0 and the
    // one at 1440 the strike from 480, 1 s each. Pairing the newest strike first would give 1.5 s
    // and 0.5 s instead.
    EXPECT_FLOAT_EQ(out.notes[0].duration, 1.0f);  // 0 .. 960
    EXPECT_FLOAT_EQ(out.notes[1].duration, 1.0f);  // 480 .. 1440
    EXPECT_FLOAT_EQ(out.notes[2].duration, 1.0f);  // 960 .. 1920, the end of the track
    EXPECT_EQ(out.notes[2].stringIndex, 62);
}

TEST(NoteGeneration, CallsBackOnTheCallersThreadBeforeReturning) {
    const std::thread::id caller = std::this_thread::get_id();
    // Empty until the callback runs, so a call that never came is told apart from one on another
    // thread.
    std::optional<std::thread::id> calledOn;
    NoteGeneration::GetNotes(
        chartwriter::WriteChart(kPpq, {}, {{"Easy", {}}}), NoteTab::Easy,
        [&](std::vector<NoteData>, float) { calledOn = std::this_thread::get_id(); }, [](std::string) {});
    ASSERT_TRUE(calledOn.has_value());
    EXPECT_EQ(*calledOn, caller);
}
