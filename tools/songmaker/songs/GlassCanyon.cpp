/*
 * Assembles one song's identity, harmony, step patterns, voices and form as constant data and
 * returns them by value.
 */
#include "songs/Songs.h"

namespace songmaker {

// Liquid drum and bass in G major: two-step breaks at full speed under slow, shimmering chords.
SongPlan GlassCanyon() {
    SongPlan p;
    p.id = "sg07-glasscanyon";
    p.title = "Glass Canyon";
    p.artist = "Velvet Static";
    p.fileName = "glasscanyon";
    p.sceneName = "Song07";
    p.unlockType = 1;
    p.cost = 250;
    p.order = 7;
    p.isHard = 1;
    p.progression = 6;
    p.feel = "liquid drum and bass, two-step beat, long sub bass, electric piano and crystal lead";
    p.bpm = 172;
    // Note 55 is a G; as zero-based degrees of G major, the chords have roots G, E, C and D.
    p.tonic = 55;
    p.scale = kMajor;
    p.chords = {0, 5, 3, 4};
    // Kick on steps 1 and 11 against snare on 5 and 13 makes the two-step beat.
    p.groove = {.kit = 0,
                .kick = "X.........X.....",
                .snare = "....X.......X...",
                .clap = "",
                .hat = "x.x.x.x.x.x.x.x.",
                .openHat = "......x.......x."};
    // Both r steps, 1 and 11, coincide with the kick.
    p.bassRhythm = "r---------r-f---";
    p.chordKind = ChordKind::Stabs;
    p.chordRhythm = "x-----x-----x---";
    // Notes start at least four steps apart. With a step as a sixteenth at 172 BPM, that is about
    // 0.35 seconds.
    p.leadRhythmA = "x-------x---x-------x---x-------";
    p.leadRhythmB = "x---x---x-x-----x---x---x-x-----";
    p.voices = {
        .bass = 38, .chords = 5, .pad = 88, .lead = 98, .bassOctave = -2, .chordOctave = 0, .leadOctave = 1};
    p.form = {{SectionKind::Intro, 8}, {SectionKind::Verse, 8}, {SectionKind::Build, 4},
              {SectionKind::Drop, 16}, {SectionKind::Break, 8}, {SectionKind::Build, 4},
              {SectionKind::Drop, 16}, {SectionKind::Outro, 4}};
    p.seed = 707;
    return p;
}

}  // namespace songmaker
