#pragma once
// A song as its composer describes it: who it is in the song list, and how it sounds (key, tempo,
// groove, voices, form). The arranger turns a plan into a Composition.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compose/Theory.h"
#include "midi/Composition.h"

namespace songmaker {

// Step patterns hold 16 steps (sixteenth notes) per bar: 'X' accented hit, 'x' hit, '.' rest.
struct DrumGroove {
    std::uint8_t kit = 0;  // percussion program: 0 standard, 16 power, 24 electronic, 25 analog, 32 jazz
    std::string kick;
    std::string snare;
    std::string clap;
    std::string hat;
    std::string openHat;
    std::uint8_t snareNote = 38;
    std::uint8_t hatNote = 42;
    double swing = 0.0;  // share of a sixteenth by which the off-sixteenths are late
};

// Bass steps: 'r' root, 'o' octave up, 'f' fifth, '-' holds the previous note, '.' rest.
// Chord kinds: sustained whole bars, rhythmic stabs ('x' steps), or an arpeggio on every 'x' step.
enum class ChordKind : std::uint8_t { Sustain, Stabs, Arpeggio };

struct Voicing {
    std::uint8_t bass = 33;
    std::uint8_t chords = 0;
    std::uint8_t pad = 89;
    std::uint8_t lead = 80;
    int bassOctave = -2;  // octaves below the tonic's octave
    int chordOctave = 0;
    int leadOctave = 1;
    int chordSize = 3;
    bool powerChords = false;  // root, fifth and octave instead of stacked thirds (guitars)
};

struct SongPlan {
    // Identity in the song database.
    std::string id;
    std::string title;
    std::string artist;
    std::string fileName;
    std::string sceneName;
    bool local = false;  // audio shipped with the game; otherwise downloaded from the content server
    int cost = 0;
    int unlockType = 2;
    int order = 0;
    int isHard = 0;
    int progression = 0;
    std::string feel;  // one line for the docs

    // The music.
    double bpm = 120.0;
    int tempoChangeBar = -1;  // bar where the tempo changes to tempoChangeBpm, or -1
    double tempoChangeBpm = 0.0;
    int tonic = 60;
    Scale scale = kMajor;
    std::vector<int> chords;  // root degree of each bar's chord, repeated through a section
    DrumGroove groove;
    std::string bassRhythm;
    ChordKind chordKind = ChordKind::Sustain;
    std::string chordRhythm;
    std::string leadRhythmA;  // two bars (32 steps): 'x' note start, '-' hold, '.' rest
    std::string leadRhythmB;
    Voicing voices;
    std::vector<std::pair<SectionKind, int>> form;  // section kinds with their length in bars
    int liftLastDrop = 0;  // semitones the last drop (and what follows) moves up: the final key change
    std::uint32_t seed = 1;

    std::string NameOnCloud() const { return local ? std::string("local") : fileName; }
};

}  // namespace songmaker
