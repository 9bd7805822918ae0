/*
 * Feeds damaged or unsupported charts to GetNotes and checks that the error callback runs once and
 * the notes callback not at all. The bad bytes come either from cutting or patching a chart made
 * by the chart writer, or from joining hand-built chunks. Two further tests cut a valid chart at
 * every length and leave callbacks out.
 */
#include <gtest/gtest.h>

#include "ChartBytes.h"
#include "chart/NoteGeneration.h"
#include "chartwriter/ChartWriter.h"

using namespace Lumetra::ContentReader;
using namespace charttest;

namespace {

// A complete track in itself, so that in the header cases only the header is at fault.
const Bytes kConductor = Track({Name("Conductor"), End()});

struct BadChart {
    const char* what;
    Bytes bytes;
    const char* messagePart;  // the error must say this
};

Bytes Valid() {
    return chartwriter::WriteChart(480, {{0, 120.0}}, {{"Easy", {{0, 480, 60, 100}, {480, 480, 62, 100}}}});
}

// resize would pad with zeros beyond the end, so size must not exceed the chart's own.
Bytes Cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

std::vector<BadChart> Cases() {
    const Bytes valid = Valid();
    Bytes longChunk = valid;
    // The header chunk takes 14 bytes, and a track's length follows its 4-byte tag, so 14 + 4 is
    // the length's high byte and 14 + 7 its low one. Together they claim over 2 billion bytes.
    longChunk[14 + 7] = 0xFF;  // first track's length, low byte: far past the end
    longChunk[14 + 4] = 0x7F;
    // In the 5-byte delta time the first four bytes have the high bit set, so each asks for
    // another. The day-long case holds a note for FF FF FF 7F, the largest 4-byte delta: 268435455
    // ticks, about 77 hours at 480 ticks a quarter and the default 120 BPM.
    return {
        {"empty", {}, "no MIDI header"},
        {"not midi", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 1, 0xE0}, "not a Standard MIDI File"},
        {"header cut short", Cut(valid, 10), "cut short"},
        {"no tracks", Header(1, 0, 480), "no tracks"},
        {"tracks missing", Join({Header(1, 3, 480), kConductor}), "declares 3 tracks but only 1"},
        {"chunk past the end", longChunk, "declares"},
        {"cut inside a chunk", Cut(valid, valid.size() - 9), "cut short"},
        {"event cut at the track's end", Join({Header(1, 1, 480), Track({{0x00, 0x90, 60}})}),
         "track 0 is cut short"},
        {"SMPTE division", Join({Header(1, 1, 0xE728), kConductor}), "SMPTE"},
        {"zero division", Join({Header(1, 1, 0), kConductor}), "zero ticks"},
        {"format 2", Join({Header(2, 1, 480), kConductor}), "format 2"},
        {"unknown format", Join({Header(7, 1, 480), kConductor}), "unknown MIDI format 7"},
        {"delta time of 5 bytes",
         Join({Header(1, 1, 480), Track({{0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 1}})}),
         "longer than 4 bytes"},
        {"running status with no status", Join({Header(1, 1, 480), Track({{0x00, 60, 100}})}),
         "running status"},
        {"meta length past the track", Join({Header(1, 1, 480), Track({{0x00, 0xFF, 0x03, 0x40, 'E'}})}),
         "runs past the end"},
        {"data byte with high bit", Join({Header(1, 1, 480), Track({{0x00, 0x90, 0xC0, 0x10}})}), "high bit"},
        {"system status in a track", Join({Header(1, 1, 480), Track({{0x00, 0xF8}})}), "unexpected status"},
        {"longer than a day",
         Join({Header(1, 2, 480), kConductor,
               Track({Name("Easy"), {0x00, 0x90, 60, 1}, {0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0}, End()})}),
         "longer than 24 hours"},
        {"tab missing", Join({Header(1, 2, 480), kConductor, Track({Name("Hard"), End()})}),
         "no \"Easy\" tab"},
    };
}

}  // namespace

TEST(MalformedChart, EachYieldsExactlyOneClearError) {
    for (const BadChart& c : Cases()) {
        SCOPED_TRACE(c.what);
        // Counted rather than flagged, so that a second error for the same chart fails the test.
        int notesCalls = 0, errorCalls = 0;
        std::string error;
        NoteGeneration::GetNotes(
            c.bytes, NoteTab::Easy, [&](std::vector<NoteData>, float) { ++notesCalls; },
            [&](std::string e) {
                ++errorCalls;
                error = std::move(e);
            });
        EXPECT_EQ(notesCalls, 0);
        EXPECT_EQ(errorCalls, 1);
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << error;
    }
}

TEST(MalformedChart, EveryTruncationOfAValidChartFailsCleanly) {
    const Bytes valid = Valid();
    // Starts at the empty input and stops one byte short, since the whole chart is valid.
    for (std::size_t size = 0; size < valid.size(); ++size) {
        int calls = 0, errors = 0;
        NoteGeneration::GetNotes(
            Cut(valid, size), NoteTab::Easy, [&](std::vector<NoteData>, float) { ++calls; },
            [&](std::string) { ++errors; });
        // The last chunk's length always covers the cut, so every prefix is refused.
        EXPECT_EQ(errors, 1) << size;
        EXPECT_EQ(calls, 0) << size;
    }
}

TEST(MalformedChart, MissingCallbacksAreTolerated) {
    // There is nothing to compare: the calls pass by returning, first with notes to hand over,
    // then with an error.
    NoteGeneration::GetNotes(Valid(), NoteTab::Easy, nullptr, nullptr);
    NoteGeneration::GetNotes({}, NoteTab::Easy, nullptr, nullptr);
    int errors = 0;
    // The chart is valid, so the single error can only come from the tab value.
    NoteGeneration::GetNotes(Valid(), static_cast<NoteTab>(9), nullptr, [&](std::string) { ++errors; });
    EXPECT_EQ(errors, 1);
}
