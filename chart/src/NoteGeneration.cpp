/*
 * Runs a chart from bytes to the notes of one tab: parse, refuse what it can't time, build the
 * tempo map from the first track, find the tab's track by name, extract its notes. The first step
 * that fails reports its message and ends the call.
 */
#include "chart/NoteGeneration.h"

#include "NoteExtraction.h"
#include "chart/MidiParser.h"
#include "chart/TempoMap.h"

namespace Lumetra::ContentReader {
namespace {

// A chart is a song's level; anything longer is a broken or hostile file.
constexpr double kMaxChartSeconds = 24.0 * 60.0 * 60.0;

// The match is exact, case included, and the first track with the name wins.
const MidiTrack* FindTab(const MidiFile& file, std::string_view name) {
    for (const MidiTrack& track : file.tracks)
        if (track.trackName == name) return &track;
    return nullptr;
}

}  // namespace

void NoteGeneration::GetNotes(std::span<const std::uint8_t> data, NoteTab tab, NotesCallback callbackNoteData,
                              ErrorCallback errorLog) {
    auto fail = [&](std::string message) {
        if (errorLog) errorLog(std::move(message));
    };
    const std::string_view tabName = TabName(tab);
    if (tabName.empty()) return fail("unknown difficulty tab " + std::to_string(static_cast<int>(tab)));

    MidiParseResult parsed = ParseMidi(data);
    if (!parsed.file) return fail(std::move(parsed.error));
    const MidiFile& file = *parsed.file;
    if (file.header.timeFormat == TimeFormat::FramesPerSecond)
        return fail("SMPTE time division is not supported; a chart counts ticks per quarter note");
    if (file.header.midiFormat == MidiFormat::MultiSong)
        return fail("MIDI format 2 is not supported; a chart is a format 1 file");

    // Needs the checks above: a frame-based header has 0 ticks per quarter note. front() exists
    // because a successful parse has at least one track.
    const TempoMap tempo(file.header.deltaTicksPerQuarterNote, file.tracks.front());
    for (std::size_t i = 0; i < file.tracks.size(); ++i)
        if (tempo.Seconds(file.tracks[i].totalTime) > kMaxChartSeconds)
            return fail("track " + std::to_string(i) + " lasts longer than 24 hours");

    const MidiTrack* track = FindTab(file, tabName);
    if (!track) return fail("the chart has no \"" + std::string(tabName) + "\" tab");

    ExtractedNotes extracted = ExtractNotes(*track, tempo);
    // The tempo handed out is the one in force at the tab's first note, which can differ from the
    // song's opening tempo.
    const double bpm = extracted.notes.empty() ? tempo.FirstBpm() : tempo.BpmAt(extracted.firstTick);
    if (callbackNoteData) callbackNoteData(std::move(extracted.notes), static_cast<float>(bpm));
}

}  // namespace Lumetra::ContentReader
