/*
 * Turns one track's events into timed notes in two steps. PairNotes matches starts with releases
 * in ticks, and ExtractNotes sorts the pairs, groups those that start on the same tick and
 * converts to seconds through the tempo map. Grouping compares whole ticks, so chords don't depend
 * on rounding.
 */
#include "NoteExtraction.h"

#include <algorithm>

namespace Lumetra::ContentReader {
namespace {

struct RawNote {
    std::uint64_t onTick;
    std::uint64_t offTick;
    std::uint8_t key;
    std::uint8_t channel;
};

// Channels 0 to 3 choose the type by number, so channel 2 is a Slash; higher channels fall back to
// Single.
NoteDataType TypeFromChannel(std::uint8_t channel) {
    return channel <= 3 ? static_cast<NoteDataType>(channel) : NoteDataType::Single;
}

std::vector<RawNote> PairNotes(const MidiTrack& track) {
    std::vector<RawNote> notes;
    notes.reserve(track.notesPlayed);
    // Sounding notes per channel and key, oldest first: a repeated key closes its earliest note.
    // Kept as a list and a read position, so keys never played cost nothing.
    std::vector<std::vector<std::size_t>> open(16 * 128);
    std::vector<std::size_t> head(16 * 128, 0);
    for (const MidiEvent& e : track.midiEvents) {
        const bool on = e.midiChannelEvent == MidiChannelEventType::NoteOn && e.parameter2 > 0;
        const bool off = e.midiChannelEvent == MidiChannelEventType::NoteOff ||
                         (e.midiChannelEvent == MidiChannelEventType::NoteOn && e.parameter2 == 0);
        // One slot per channel and key: channel 2, key 60 is 2 * 128 + 60 = 316.
        const std::size_t slot = e.channel * 128u + (e.parameter1 & 0x7F);
        auto& sounding = open[slot];
        if (on) {
            sounding.push_back(notes.size());
            notes.push_back({e.deltaTimeFromStart, e.deltaTimeFromStart, e.parameter1, e.channel});
        } else if (off && head[slot] < sounding.size()) {
            notes[sounding[head[slot]++]].offTick = e.deltaTimeFromStart;
        }
    }
    // A note never released lasts to the end of its track.
    for (std::size_t slot = 0; slot < open.size(); ++slot)
        for (std::size_t i = head[slot]; i < open[slot].size(); ++i)
            notes[open[slot][i]].offTick = track.totalTime;
    return notes;
}

}  // namespace

ExtractedNotes ExtractNotes(const MidiTrack& track, const TempoMap& tempo) {
    std::vector<RawNote> raw = PairNotes(track);
    // Stable, so notes on the same tick keep their order in the file, which noteOrder and nodeID
    // below are taken from.
    std::stable_sort(raw.begin(), raw.end(),
                     [](const RawNote& a, const RawNote& b) { return a.onTick < b.onTick; });

    ExtractedNotes out;
    out.notes.reserve(raw.size());
    // Stays 0 for a track without notes, so a caller has to check that notes is not empty before
    // using it.
    if (!raw.empty()) out.firstTick = raw.front().onTick;
    for (std::size_t begin = 0; begin < raw.size();) {
        std::size_t end = begin;
        while (end < raw.size() && raw[end].onTick == raw[begin].onTick) ++end;
        const double start = tempo.Seconds(raw[begin].onTick);
        for (std::size_t i = begin; i < end; ++i) {
            NoteData note;
            note.timeAppear = static_cast<float>(start);
            note.nodeID = static_cast<int>(i);
            // Both ends go through the tempo map, so a tempo change during the note is counted.
            // Subtracting in double before narrowing keeps short notes late in a song accurate.
            note.duration = static_cast<float>(tempo.Seconds(raw[i].offTick) - start);
            note.stringIndex = raw[i].key;
            note.noteOrder = static_cast<int>(i - begin);
            note.type = TypeFromChannel(raw[i].channel);
            note.isSlash = note.type == NoteDataType::Slash;
            note.isShake = note.type == NoteDataType::Shake;
            note.numberNoteID = static_cast<int>(end - begin);
            out.notes.push_back(note);
        }
        begin = end;
    }
    return out;
}

}  // namespace Lumetra::ContentReader
