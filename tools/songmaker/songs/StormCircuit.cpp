/*
 * Fills a SongPlan with fixed values and returns it by value, playing nothing itself; the tempo
 * change, the rhythm strings and the form have to agree with one another.
 */
#include "songs/Songs.h"

namespace songmaker {

// Chiptune electro in C-sharp minor: an intro at 150 BPM that jumps to 180 for the verse.
SongPlan StormCircuit() {
    SongPlan p;
    p.id = "sg08-stormcircuit";
    p.title = "Storm Circuit";
    p.artist = "Northbound Arcade";
    p.fileName = "stormcircuit";
    p.sceneName = "Song08";
    p.unlockType = 1;
    p.cost = 400;
    p.order = 8;
    p.isHard = 1;
    p.progression = 8;
    p.feel = "chiptune electro, intro at 150 BPM then 180, square arpeggios, charang lead";
    p.bpm = 150;
    // Matches the 8-bar Intro in the form: counting bars from zero, bar 8 is the first of the
    // Verse. Resizing the Intro means moving this too.
    p.tempoChangeBar = 8;
    p.tempoChangeBpm = 180;
    p.tonic = 49;
    p.scale = kMinor;
    p.chords = {0, 6, 5, 4};
    // Each pattern has 16 steps, four to a beat. Designated initializers must follow the member
    // order of the struct, and members left out keep their defaults.
    p.groove = {.kit = 24,
                .kick = "X...X...X...X..x",
                .snare = "....X.......X...",
                .clap = "....x.......x...",
                .hat = "x.x.x.x.x.x.x.x.",
                .openHat = "..x...x...x...x."};
    p.bassRhythm = "r-o-r-o-r-o-r-oo";
    p.chordKind = ChordKind::Arpeggio;
    p.chordRhythm = "xxxxxxxxxxxxxxxx";
    p.leadRhythmA = "x---x---x-x-x---x---x---x-x-x---";
    p.leadRhythmB = "x-x-x-x-x---x---x-x-x-x-x-x-x---";
    p.voices = {.bass = 87,
                .chords = 80,
                .pad = 255,
                .lead = 84,
                .bassOctave = -1,
                .chordOctave = 1,
                .leadOctave = 1};
    // The lengths add up to 68 bars, 8 at 150 BPM and 60 at 180.
    p.form = {{SectionKind::Intro, 8}, {SectionKind::Verse, 8}, {SectionKind::Build, 4},
              {SectionKind::Drop, 16}, {SectionKind::Break, 8}, {SectionKind::Build, 4},
              {SectionKind::Drop, 16}, {SectionKind::Outro, 4}};
    p.seed = 808;
    return p;
}

}  // namespace songmaker
