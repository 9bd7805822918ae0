/*
 * Produces one song's plan from constants. The form runs from Intro to Outro without a Build, and
 * its only Drop follows directly on the Break.
 */
#include "songs/Songs.h"

namespace songmaker {

// Brushed trip-hop in E-flat major: vibraphone arpeggios, upright bass and a clarinet line.
SongPlan QuietOrbit() {
    SongPlan p;
    p.id = "sg09-quietorbit";
    p.title = "Quiet Orbit";
    p.artist = "The Paper Moths";
    p.fileName = "quietorbit";
    p.sceneName = "Song09";
    p.unlockType = 100;
    p.order = 9;
    p.feel = "slow brushed trip-hop, upright bass, vibraphone arpeggios, clarinet";
    p.bpm = 90;
    // Note 51 is an E-flat; as zero-based degrees of its major scale, the chords have roots
    // E-flat, C, A-flat and B-flat.
    p.tonic = 51;
    p.scale = kMajor;
    p.chords = {0, 5, 3, 4};
    p.groove = {.kit = 40,
                .kick = "X.......x.x.....",
                .snare = "....X.......X...",
                .clap = "",
                .hat = "x.x.x.x.x.x.x.x.",
                .openHat = "",
                .swing = 0.2};
    p.bassRhythm = "r-------f-----r-";
    p.chordKind = ChordKind::Arpeggio;
    p.chordRhythm = "x.x.x.x.x.x.x.x.";
    // Sparse: four notes in thirty-two steps, against seven in the B pattern.
    p.leadRhythmA = "x-------x---x---x-----------....";
    p.leadRhythmB = "x---x---x-------x---x-x-x-------";
    p.voices = {
        .bass = 32, .chords = 11, .pad = 94, .lead = 71, .bassOctave = -2, .chordOctave = 0, .leadOctave = 1};
    // 28 in all; as four-beat bars at 90 BPM, about 75 seconds.
    p.form = {{SectionKind::Intro, 4},
              {SectionKind::Verse, 8},
              {SectionKind::Break, 4},
              {SectionKind::Drop, 8},
              {SectionKind::Outro, 4}};
    p.seed = 909;
    return p;
}

}  // namespace songmaker
