/*
 * Checks the model ParseMidi builds from hand-made bytes, before notes are derived from it: header
 * fields, track names, markers, programs and events with their times. A set result.file means
 * success, and result.error explains a failure. The other tests cover extra chunks, a longer
 * header and a frame-based division.
 */
#include <gtest/gtest.h>

#include "ChartBytes.h"
#include "chart/MidiParser.h"

using namespace Lumetra::ContentReader;
using namespace charttest;

TEST(MidiParser, BuildsTheTrackModel) {
    const Bytes bytes = Join({
        Header(1, 2, 96),
        Track({Name("Conductor"), Tempo(0, 600000), Event(0, {0xFF, 0x06, 0x05, 'i', 'n', 't', 'r', 'o'}),
               Event(192, {0xFF, 0x06, 0x04, 'd', 'r', 'o', 'p'}), End()}),
        // Running status: the second and third note events reuse 0x91.
        Track({Name("Easy"), Event(0, {0xC1, 33}), Event(0, {0xC9, 5}), Event(10, {0x91, 60, 100}),
               Event(5, {60, 0}), Event(5, {62, 70}), Event(0, {0xF0, 0x02, 0x7E, 0xF7}),
               Event(3, {0xB1, 7, 90}), Event(0, {0xFF, 0x2F, 0x00}),
               Event(0, {0x90, 1, 1})}),  // after the end of track: not read
    });
    const MidiParseResult result = ParseMidi(bytes);
    ASSERT_TRUE(result.file) << result.error;
    const MidiFile& file = *result.file;
    EXPECT_EQ(file.header.deltaTicksPerQuarterNote, 96);
    EXPECT_EQ(file.header.midiFormat, MidiFormat::MultiTrack);
    EXPECT_EQ(file.header.timeFormat, TimeFormat::TicksPerBeat);
    ASSERT_EQ(file.tracks.size(), 2u);
    EXPECT_EQ(file.tracks[0].trackName, "Conductor");
    // The two marker events are joined with a space.
    EXPECT_EQ(file.tracks[0].markerText, "intro drop");
    EXPECT_EQ(file.tracks[0].totalTime, 192u);

    const MidiTrack& easy = file.tracks[1];
    EXPECT_EQ(easy.trackName, "Easy");
    // Keys 60 and 62; the note-on with velocity 0 is a release and does not count.
    EXPECT_EQ(easy.notesPlayed, 2u);
    // The program on channel 1 lands here, while the one on channel 9, the drum channel, goes to
    // drumPrograms.
    EXPECT_EQ(easy.programs, std::vector<std::uint8_t>{33});
    EXPECT_EQ(easy.drumPrograms, std::vector<std::uint8_t>{5});
    // The delta times add up: 10 + 5 + 5 + 3.
    EXPECT_EQ(easy.totalTime, 23u);
    // The name is event 0 and the end of track event 8.
    ASSERT_EQ(easy.midiEvents.size(), 9u);
    const MidiEvent& second = easy.midiEvents[4];  // 60 released through running status
    EXPECT_EQ(second.midiChannelEvent, MidiChannelEventType::NoteOn);
    EXPECT_EQ(second.channel, 1);
    EXPECT_EQ(second.parameter1, 60);
    EXPECT_EQ(second.parameter2, 0);
    EXPECT_EQ(second.deltaTime, 5u);
    EXPECT_EQ(second.deltaTimeFromStart, 15u);
    EXPECT_TRUE(easy.midiEvents[6].isSysEx);
    // The length byte is not kept, but the closing F7 is.
    EXPECT_EQ(easy.midiEvents[6].Parameters, (std::vector<std::uint8_t>{0x7E, 0xF7}));
    EXPECT_EQ(easy.midiEvents[7].midiChannelEvent, MidiChannelEventType::Controller);
    EXPECT_EQ(easy.midiEvents[8].midiMetaEvent, MidiMetaEventType::EndOfTrack);
}

TEST(MidiParser, SkipsUnknownChunksAndLongerHeaders) {
    // Declares 8 bytes of data instead of 6; unless AA BB is skipped by that length, the next
    // chunk is read from the wrong place.
    Bytes header = {'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 1, 0, 1, 0, 96, 0xAA, 0xBB};
    Bytes alien;
    // The header declares one track, so this chunk must not be counted as it.
    chartwriter::AppendChunk(alien, "XFIH", {1, 2, 3});
    const MidiParseResult result = ParseMidi(Join({header, alien, Track({Name("Easy"), End()})}));
    ASSERT_TRUE(result.file) << result.error;
    ASSERT_EQ(result.file->tracks.size(), 1u);
    EXPECT_EQ(result.file->tracks[0].trackName, "Easy");
}

TEST(MidiParser, RecordsSmpteDivision) {
    // The high bit of E728 marks SMPTE time: E7 is -25, for 25 frames a second, and 28 is 40 ticks
    // a frame. Parsing succeeds here; it is GetNotes that refuses such a chart.
    const MidiParseResult result = ParseMidi(Join({Header(1, 1, 0xE728), Track({End()})}));
    ASSERT_TRUE(result.file);
    EXPECT_EQ(result.file->header.timeFormat, TimeFormat::FramesPerSecond);
}
