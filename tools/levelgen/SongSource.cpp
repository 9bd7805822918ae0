/*
 * Reads the song table and gathers what the generator needs to know about one song. LoadSongMusic
 * works in a fixed order: the chart gives the notes and tempo spans, the last note sets a first
 * length, the optional music source adds sections and crashes and may extend that length, and
 * AssignNotes then closes the sections and hands out the notes. BeatsAt and BeatSecondsAt read the
 * finished tempo list to turn seconds into beats.
 */
#include "SongSource.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "chart/MidiParser.h"
#include "chart/NoteGeneration.h"
#include "chart/TempoMap.h"

namespace levelgen {
namespace {

namespace cr = Lumetra::ContentReader;

// Channels count from zero here, so 9 is General MIDI's percussion channel 10, where keys 49 and
// 57 are the two crash cymbals.
constexpr int kDrumChannel = 9;
constexpr int kCrash1 = 49, kCrash2 = 57;

std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, sep)) cells.push_back(cell);
    // getline yields no cell after a final separator, so "a,b," would lose its empty third cell
    // and the row would look a column short.
    if (!line.empty() && line.back() == sep) cells.emplace_back();
    return cells;
}

// Carriage returns and quotes go from the end in any order, quotes alone from the front; quotes
// inside the cell stay.
std::string Clean(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '"')) s.pop_back();
    std::size_t b = s.find_first_not_of('"');
    return b == std::string::npos ? std::string{} : s.substr(b);
}

std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Section markers and crash hits of the music source; the song's end is its last event.
void ReadMusicSource(const std::vector<std::uint8_t>& bytes, SongMusic& music) {
    cr::MidiParseResult parsed = cr::ParseMidi(bytes);
    // Leaving early keeps music as the chart filled it, so an unreadable source costs only
    // sections and crashes.
    if (!parsed.file || parsed.file->tracks.empty() || parsed.file->header.deltaTicksPerQuarterNote == 0)
        return;
    const cr::MidiFile& file = *parsed.file;
    // The first track's tempo changes time the events of every track.
    cr::TempoMap tempo(file.header.deltaTicksPerQuarterNote, file.tracks[0]);
    std::uint64_t lastTick = 0;
    for (const cr::MidiTrack& track : file.tracks) {
        for (const cr::MidiEvent& e : track.midiEvents) {
            lastTick = std::max(lastTick, e.deltaTimeFromStart);
            double t = tempo.Seconds(e.deltaTimeFromStart);
            if (&track == &file.tracks[0] && e.midiMetaEvent == cr::MidiMetaEventType::Marker) {
                std::string name(e.Parameters.begin(), e.Parameters.end());
                // The end and note range are placeholders until AssignNotes fills them in.
                music.sections.push_back({songsections::SectionFromName(name), t, 0, 0, -1});
            }
            // By MIDI convention a note-on with velocity 0 is a release, so it is no hit.
            bool noteOn = e.midiChannelEvent == cr::MidiChannelEventType::NoteOn && e.parameter2 > 0;
            if (noteOn && e.channel == kDrumChannel && (e.parameter1 == kCrash1 || e.parameter1 == kCrash2))
                music.bigHits.push_back(t);
        }
    }
    music.length = std::max(music.length, tempo.Seconds(lastTick));
    // Tracks are read one after another, so hits can arrive out of order, while the timeline
    // author searches them by bisection. Two crashes at the same instant become one.
    std::sort(music.bigHits.begin(), music.bigHits.end());
    music.bigHits.erase(std::unique(music.bigHits.begin(), music.bigHits.end()), music.bigHits.end());
}

void AssignNotes(SongMusic& music) {
    // Notes ahead of the first marker need a section too, so an Intro is put at 0; with no markers
    // it covers the whole song.
    if (music.sections.empty() || music.sections.front().start > 0)
        music.sections.insert(music.sections.begin(), Section{SectionKind::Intro, 0, 0, 0, -1});
    for (std::size_t s = 0; s < music.sections.size(); ++s)
        music.sections[s].end =
            s + 1 < music.sections.size() ? music.sections[s + 1].start : music.length + 1;
    // The section index only moves forward, so notes must be in ascending order. With a boundary
    // at 12.0 s, a note at 11.995 s already goes to the next section.
    std::size_t s = 0;
    for (int i = 0; i < static_cast<int>(music.notes.size()); ++i) {
        // A note a few milliseconds before a marker belongs to the section it opens.
        while (s + 1 < music.sections.size() && music.notes[i] >= music.sections[s].end - 0.01) ++s;
        Section& sec = music.sections[s];
        // The default range 0 to -1 means no notes, so only a section's first note sets firstNote;
        // sections passed over keep that empty range.
        if (!sec.HasNotes()) sec.firstNote = i;
        sec.lastNote = i;
    }
}

}  // namespace

bool IsSafeName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    // Dots and slashes fail this test, so a name stays a single path part.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

std::vector<SongRow> ReadDatabase(const std::string& csvText, std::vector<std::string>& errors) {
    std::vector<SongRow> rows;
    std::istringstream in(csvText);
    std::string line;
    bool title = true;
    while (std::getline(in, line)) {
        if (title) {
            title = false;
            continue;
        }
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::vector<std::string> c = Split(line, ',');
        if (c.size() < 12) {
            errors.push_back("a database row has fewer than 12 columns: " + line);
            continue;
        }
        for (auto& cell : c) cell = Clean(cell);
        // Cells are already cleaned, so a quoted "100" still matches. atoi turns an empty or
        // non-numeric order into 0.
        SongRow row{c[0], c[3], c[5], c[6], c[10] == "1", std::atoi(c[9].c_str()), c[8] == "100"};
        if (!IsSafeName(row.fileName) || !IsSafeName(row.sceneName) || !IsSafeName(row.nameOnCloud)) {
            errors.push_back("song " + row.id +
                             ": file, scene and cloud names may hold only letters, digits, - and _");
            continue;
        }
        rows.push_back(row);
    }
    return rows;
}

std::string ChartPath(const SongRow& row) {
    return row.nameOnCloud == "local" ? "resources/Audio/Songs/" + row.fileName + ".bin"
                                      : "content/Quenby/" + row.nameOnCloud + ".bin";
}

std::string MidiSourcePath(const SongRow& row) { return "tools/songmaker/out/" + row.fileName + ".mid"; }

std::optional<SongMusic> LoadSongMusic(const std::string& root, const SongRow& row, std::string& error) {
    auto chart = ReadBytes(root + "/" + ChartPath(row));
    if (!chart) {
        error = "song " + row.id + ": no chart at " + ChartPath(row);
        return std::nullopt;
    }
    SongMusic music;
    bool ok = false;
    // The callbacks write to locals of this function, and ok is read right after the call; it
    // stays false unless the notes were delivered.
    cr::NoteGeneration::GetNotes(
        *chart, cr::NoteTab::Easy,
        [&](std::vector<cr::NoteData> notes, float bpm) {
            for (const auto& n : notes) music.notes.push_back(n.timeAppear);
            music.bpm = bpm;
            ok = true;
        },
        [&](std::string message) { error = "song " + row.id + ": " + message; });
    if (!ok) return std::nullopt;
    // Timeline orders count beats of one tempo; a chart that changes tempo is written in seconds.
    if (auto parsed = cr::ParseMidi(*chart);
        parsed.file && !parsed.file->tracks.empty() && parsed.file->header.deltaTicksPerQuarterNote > 0) {
        const cr::MidiTrack& conductor = parsed.file->tracks[0];
        cr::TempoMap map(parsed.file->header.deltaTicksPerQuarterNote, conductor);
        for (const auto& e : conductor.midiEvents) {
            if (e.midiMetaEvent != cr::MidiMetaEventType::Tempo) continue;
            const double at = map.Seconds(e.deltaTimeFromStart), bpm = map.BpmAt(e.deltaTimeFromStart);
            // Tempo events at one moment share a span and the last bpm wins, so no span has zero
            // length.
            if (!music.tempo.empty() && music.tempo.back().start >= at - 1e-9)
                music.tempo.back().bpm = bpm;
            else
                music.tempo.push_back({at, bpm});
        }
        music.constantTempo = music.tempo.size() <= 1;
    }
    // The list must begin at 0 s, or BeatsAt would count no beats before the first tempo event.
    if (music.tempo.empty() || music.tempo.front().start > 0)
        music.tempo.insert(music.tempo.begin(), {0, music.bpm});
    // Set before the music source is read, because that step only ever raises the length.
    if (!music.notes.empty()) music.length = music.notes.back();
    if (auto source = ReadBytes(root + "/" + MidiSourcePath(row))) ReadMusicSource(*source, music);
    AssignNotes(music);
    return music;
}

// Adds up the beats of each span as far as the given moment. With 120 bpm from 0 s and 60 bpm from
// 10 s, 15 s gives 20 + 5 = 25 beats; zero or negative times give 0.
double BeatsAt(const SongMusic& music, double seconds) {
    if (music.tempo.empty()) return seconds * music.bpm / 60.0;
    double beats = 0;
    for (std::size_t i = 0; i < music.tempo.size(); ++i) {
        const TempoSpan& span = music.tempo[i];
        if (seconds <= span.start) break;
        const double end = i + 1 < music.tempo.size() ? std::min(seconds, music.tempo[i + 1].start) : seconds;
        beats += (end - span.start) * span.bpm / 60.0;
    }
    return beats;
}

// The last span that has started wins, so spans must ascend. The small tolerance lets a moment
// right on a tempo change take the new tempo; 120 bpm gives 0.5 s.
double BeatSecondsAt(const SongMusic& music, double seconds) {
    double bpm = music.bpm;
    for (const TempoSpan& span : music.tempo)
        if (span.start <= seconds + 1e-9) bpm = span.bpm;
    return 60.0 / bpm;
}

}  // namespace levelgen
