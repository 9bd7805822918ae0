/*
 * Describes one song as plain data: a local SongPlan is filled field by field and handed back,
 * with no other input.
 */
#include "songs/Songs.h"

namespace songmaker {

// Synthwave in D minor: driving octave bass, a saw arpeggio and a brassy synth lead.
SongPlan NeonHarbor() {
    SongPlan p;
    p.id = "sg04-neonharbor";
    p.title = "Neon Harbor";
    p.artist = "Northbound Arcade";
    p.fileName = "neonharbor";
    p.sceneName = "Song04";
    p.unlockType = 0;
    p.order = 4;
    p.progression = 2;
    p.feel = "synthwave, gated power snare, octave eighth bass, saw arpeggio, synth-brass lead";
    p.bpm = 108;
    // Note 50 is a D; as zero-based degrees of D minor, the chords have roots D, B-flat, G and A.
    p.tonic = 50;
    p.scale = kMinor;
    p.chords = {0, 5, 3, 4};
    p.groove = {.kit = 16,
                .kick = "X.......X.......",
                .snare = "....X.......X...",
                .clap = "",
                .hat = "x.x.x.x.x.x.x.x.",
                .openHat = ""};
    // r and o alternate on odd steps, the same eighth-note grid as the hat and the arpeggio below.
    p.bassRhythm = "r-o-r-o-r-o-r-o-";
    p.chordKind = ChordKind::Arpeggio;
    p.chordRhythm = "x.x.x.x.x.x.x.x.";
    p.leadRhythmA = "x-----x-x-------x---x---x-------";
    p.leadRhythmB = "x---x---x-x-x---x-----x-x-x-----";
    // Twelve semitones below 50 is 38, while a bassOctave of -2 would reach 26, under a bass
    // guitar's low E at 28.
    p.voices = {
        .bass = 39, .chords = 81, .pad = 89, .lead = 62, .bassOctave = -1, .chordOctave = 0, .leadOctave = 1};
    p.form = {{SectionKind::Intro, 4}, {SectionKind::Verse, 8}, {SectionKind::Build, 4},
              {SectionKind::Drop, 8},  {SectionKind::Break, 4}, {SectionKind::Verse, 4},
              {SectionKind::Build, 2}, {SectionKind::Drop, 8},  {SectionKind::Outro, 4}};
    p.liftLastDrop = 2;
    p.seed = 404;
    return p;
}

}  // namespace songmaker
