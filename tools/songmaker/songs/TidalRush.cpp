/*
 * Returns a SongPlan of constants for a song with a single tempo, so fields it never assigns, such
 * as the tempo change, stay as SongPlan initializes them.
 */
#include "songs/Songs.h"

namespace songmaker {

// Deep house in F minor: offbeat bass, piano stabs and a long breakdown before the second drop.
SongPlan TidalRush() {
    SongPlan p;
    p.id = "sg03-tidalrush";
    p.title = "Tidal Rush";
    p.artist = "Velvet Static";
    p.fileName = "tidalrush";
    p.sceneName = "Song03";
    p.local = true;
    p.unlockType = 0;
    p.order = 3;
    p.progression = 1;
    p.feel = "deep house, four-on-the-floor kick, offbeat bass, piano stabs, saw lead";
    p.bpm = 124;
    p.tonic = 53;
    p.scale = kMinor;
    // Read as zero-based degrees of F minor, these have the roots F, D flat, A flat and E flat.
    p.chords = {0, 5, 2, 6};
    p.groove = {.kit = 24,
                .kick = "X...X...X...X...",
                .snare = "....X.......X...",
                .clap = "....x.......x...",
                .hat = "x...x...x...x...",
                .openHat = "..x...x...x...x.",
                .snareNote = 40,
                .hatNote = 44};
    // Notes fall on steps 2, 6, 10 and 14, between the kicks on 0, 4, 8 and 12 and together with
    // the open hat. Shifting one pattern alone breaks that interplay.
    p.bassRhythm = "..r...r...r...o.";
    p.chordKind = ChordKind::Stabs;
    p.chordRhythm = "x-.x-.x-..x-.x-.";
    p.leadRhythmA = "x-------x---x---x-x-x-------....";
    p.leadRhythmB = "x-x-x---x-x-x---x-x-x-x-x-x-x---";
    p.voices = {
        .bass = 39, .chords = 0, .pad = 90, .lead = 87, .bassOctave = -1, .chordOctave = 0, .leadOctave = 1};
    // The second Drop is 8 bars against 16 for the first, for a total of 60.
    p.form = {{SectionKind::Intro, 8}, {SectionKind::Verse, 8}, {SectionKind::Build, 4},
              {SectionKind::Drop, 16}, {SectionKind::Break, 8}, {SectionKind::Build, 4},
              {SectionKind::Drop, 8},  {SectionKind::Outro, 4}};
    p.seed = 303;
    return p;
}

}  // namespace songmaker
