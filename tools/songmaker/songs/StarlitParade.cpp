/*
 * Supplies one song as a self-contained plan. Its step patterns interlock: the chords avoid steps
 * 1, 5, 9 and 13, which mark the quarters, while the hat plays all sixteen.
 */
#include "songs/Songs.h"

namespace songmaker {

// Funk in B-flat mixolydian: slap bass, clavinet offbeats and a brass-section lead.
SongPlan StarlitParade() {
    SongPlan p;
    p.id = "sg06-starlitparade";
    p.title = "Starlit Parade";
    p.artist = "Ravlune Studio";
    p.fileName = "starlitparade";
    p.sceneName = "Song06";
    p.unlockType = 1;
    p.cost = 100;
    p.order = 5;
    p.progression = 3;
    p.feel = "funk, syncopated kick and ghosted snare, slap bass, clavinet, brass lead";
    p.bpm = 112;
    p.tonic = 58;
    // Mixolydian lowers the seventh, so degree 6 in B-flat is A-flat, not A. Zero-based, the
    // chords have roots B-flat, E-flat, B-flat and A-flat.
    p.scale = kMixolydian;
    p.chords = {0, 3, 0, 6};
    // Upper-case snare hits on steps 5 and 13 are the backbeat; the lower-case ones on 8 and 10
    // are the ghost notes.
    p.groove = {.kit = 0,
                .kick = "X..x..x...x..x..",
                .snare = "....X..x.x..X...",
                .clap = "",
                .hat = "xxxxxxxxxxxxxxxx",
                .openHat = "......x.........",
                .swing = 0.1};
    p.bassRhythm = "r..o.r.f..r.o.r.";
    p.chordKind = ChordKind::Stabs;
    p.chordRhythm = ".x.x..x..x.x..x.";
    p.leadRhythmA = "x-x---x-....x-x-x---x-x-x-------";
    p.leadRhythmB = "x.x.x---x-x-....x.x.x---x-x-x---";
    // A pad of 255 lies outside the General MIDI program range of 0 to 127, so it names no
    // instrument there.
    p.voices = {.bass = 36,
                .chords = 7,
                .pad = 255,
                .lead = 61,
                .bassOctave = -2,
                .chordOctave = -1,
                .leadOctave = 0,
                .chordSize = 4};
    p.form = {{SectionKind::Intro, 4}, {SectionKind::Verse, 8}, {SectionKind::Build, 2},
              {SectionKind::Drop, 8},  {SectionKind::Break, 4}, {SectionKind::Verse, 4},
              {SectionKind::Build, 2}, {SectionKind::Drop, 8},  {SectionKind::Outro, 4}};
    p.liftLastDrop = 1;
    p.seed = 606;
    return p;
}

}  // namespace songmaker
