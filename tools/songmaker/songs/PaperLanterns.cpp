/*
 * Fills a SongPlan from literals; the order of the assignments doesn't matter, since no field is
 * computed from another.
 */
#include "songs/Songs.h"

namespace songmaker {

// Swung lo-fi hip-hop in A minor: dusty electric piano sevenths under a breathy flute.
SongPlan PaperLanterns() {
    SongPlan p;
    p.id = "sg02-paperlanterns";
    p.title = "Paper Lanterns";
    p.artist = "The Paper Moths";
    p.fileName = "paperlanterns";
    p.sceneName = "Song02";
    p.local = true;
    p.unlockType = 2;
    p.order = 2;
    p.feel = "laid-back swung lo-fi hip-hop, electric piano sevenths and flute";
    p.bpm = 88;
    p.tonic = 57;
    // Dorian has a major sixth, so in A it uses F sharp where natural minor has F. As zero-based
    // degrees, the chords have roots A, D, C and G.
    p.scale = kDorian;
    p.chords = {0, 3, 2, 6};
    // The hat plays the odd steps plus step 16, which leads into the repeat.
    p.groove = {.kit = 0,
                .kick = "X......x..x.....",
                .snare = "....X.......X...",
                .clap = "",
                .hat = "x.x.x.x.x.x.x.xx",
                .openHat = "",
                .swing = 0.3};
    p.bassRhythm = "r-----r.f---r-..";
    p.chordKind = ChordKind::Stabs;
    p.chordRhythm = "x-----x---x-----";
    p.leadRhythmA = "x-----x-x---x-----------x-x-x---";
    p.leadRhythmB = "x---x---x-x-x-------x---x-x-x---";
    // chordSize 4 gives the sevenths: on A, the notes A, C, E and G.
    p.voices = {.bass = 33,
                .chords = 4,
                .pad = 89,
                .lead = 73,
                .bassOctave = -2,
                .chordOctave = 0,
                .leadOctave = 1,
                .chordSize = 4};
    p.form = {{SectionKind::Intro, 4}, {SectionKind::Verse, 8}, {SectionKind::Build, 2},
              {SectionKind::Drop, 8},  {SectionKind::Break, 4}, {SectionKind::Drop, 8},
              {SectionKind::Outro, 4}};
    p.seed = 202;
    return p;
}

}  // namespace songmaker
