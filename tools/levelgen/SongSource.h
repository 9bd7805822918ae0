#pragma once
// What the generator knows about a song: its database row, the Easy notes of its chart, its
// tempo, and the sections and big hits of its music source.
#include <optional>
#include <string>
#include <vector>

#include "SongSections.h"

namespace levelgen {

struct SongRow {
    std::string id;
    std::string fileName;
    std::string sceneName;
    std::string nameOnCloud;  // "local" for songs shipped with the game
    bool isHard = false;
    int order = 0;        // place in the song list
    bool hidden = false;  // unlock type 100: not in the list
};

using songsections::SectionKind;

struct Section {
    SectionKind kind = SectionKind::Verse;
    double start = 0;  // seconds
    double end = 0;
    int firstNote = 0;  // Easy note indices inside [start, end); lastNote < firstNote when none
    int lastNote = -1;
    bool HasNotes() const { return lastNote >= firstNote; }
};

struct TempoSpan {
    double start = 0;  // seconds
    double bpm = 120;
};

struct SongMusic {
    double bpm = 120;  // the chart's first tempo
    bool constantTempo = true;
    std::vector<TempoSpan> tempo;  // the chart's tempo changes, the first at 0 s
    std::vector<double> notes;     // Easy note times, seconds, sorted
    std::vector<Section> sections;
    std::vector<double> bigHits;  // crash cymbals of the music source, seconds
    double length = 0;            // end of the music source (or the last note), seconds
};

// Database rows with names that are safe as path parts; a row naming anything else is refused
// with a message in `errors` (a scene name becomes a folder and a file name).
std::vector<SongRow> ReadDatabase(const std::string& csvText, std::vector<std::string>& errors);
bool IsSafeName(const std::string& name);

// Where the game finds the song's chart, relative to the repository root.
std::string ChartPath(const SongRow& row);
std::string MidiSourcePath(const SongRow& row);

// Reads the chart (Easy tab) and, when present, the music source's section markers and crashes.
// Without a music source the whole song is one verse. Nothing on a chart that cannot be read.
std::optional<SongMusic> LoadSongMusic(const std::string& root, const SongRow& row, std::string& error);

// Beats of the music from its start to `seconds`, through every tempo change, and the length of
// the beat in force at `seconds`.
double BeatsAt(const SongMusic& music, double seconds);
double BeatSecondsAt(const SongMusic& music, double seconds);

}  // namespace levelgen
