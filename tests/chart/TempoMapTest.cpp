/*
 * Checks how a tempo map turns ticks into seconds and beats per minute. Conductor builds a
 * one-track MIDI file in memory and runs it through the real parser, so the map is fed a parsed
 * track.
 */
#include <gtest/gtest.h>

#include "ChartBytes.h"
#include "chart/MidiParser.h"
#include "chart/TempoMap.h"

using namespace Lumetra::ContentReader;
using namespace charttest;

namespace {
// Appends the end event itself, so callers list tempo events only. The 100 in the header matches
// the resolution the tests pass to TempoMap.
MidiTrack Conductor(std::initializer_list<Bytes> events) {
    std::vector<Bytes> all(events);
    all.push_back(End());
    Bytes body;
    for (const Bytes& e : all) body.insert(body.end(), e.begin(), e.end());
    Bytes track;
    chartwriter::AppendChunk(track, "MTrk", body);
    MidiParseResult r = ParseMidi(Join({Header(1, 1, 100), track}));
    EXPECT_TRUE(r.file) << r.error;
    return r.file->tracks[0];
}
}  // namespace

TEST(TempoMap, IntegratesEveryTempoChange) {
    // 100 ticks a quarter: 0.5 s a quarter, then 1 s, then 0.25 s; two changes on tick 300: the later wins.
    const TempoMap map(100, Conductor({Tempo(100, 1'000'000), Tempo(200, 2'000'000), Tempo(0, 250'000)}));
    const struct {
        std::uint64_t tick;
        double seconds, bpm;
    } cases[] = {{0, 0.0, 120.0},
                 {50, 0.25, 120.0},
                 {100, 0.5, 60.0},
                 {200, 1.5, 60.0},
                 {300, 2.5, 240.0},
                 {400, 2.75, 240.0},
                 {1'000'000'000, 2.5 + (1e9 - 300) * 0.0025, 240.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(map.Seconds(c.tick), c.seconds) << c.tick;
        EXPECT_DOUBLE_EQ(map.BpmAt(c.tick), c.bpm) << c.tick;
    }
    // The first tempo event wins here, not the 120 that holds before tick 100.
    EXPECT_DOUBLE_EQ(map.FirstBpm(), 60.0);
}

TEST(TempoMap, IgnoresZeroAndMisshapenTempoEvents) {
    // A zero tempo and a two-byte payload leave the default: 100 ticks last 0.5 s, the next 100
    // last 0.25 s.
    const TempoMap map(
        100, Conductor({Tempo(0, 0), Event(0, {0xFF, 0x51, 0x02, 0x01, 0x02}), Tempo(100, 250'000)}));
    EXPECT_DOUBLE_EQ(map.Seconds(100), 0.5);
    EXPECT_DOUBLE_EQ(map.Seconds(200), 0.75);
    EXPECT_DOUBLE_EQ(map.FirstBpm(), 240.0);
}
