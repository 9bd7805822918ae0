/*
 * Builds the plan for a single song from constants alone. The groove, bass and chord patterns have
 * sixteen steps and the lead patterns thirty-two, so a lead phrase is as long as two of the
 * others.
 */
#include "songs/Songs.h"

namespace songmaker {

// Bright synth-pop in C major: the first song a new player hears, so its hits are plain and even.
SongPlan FirstLight() {
    SongPlan p;
    p.id = "sg01-firstlight";
    p.title = "First Light";
    p.artist = "Ravlune Studio";
    p.fileName = "firstlight";
    p.sceneName = "Song01";
    p.local = true;
    p.unlockType = 2;
    p.order = 1;
    p.feel = "bright synth-pop, four-to-the-floor verse and a singing synth-voice lead";
    p.bpm = 100;
    p.tonic = 60;
    p.scale = kMajor;
    p.chords = {0, 4, 5, 3};
    // The kick falls on every fourth step: 1, 5, 9 and 13. Snare and clap strike together on 5 and
    // 13.
    p.groove = {.kit = 0,
                .kick = "X...x...X...x...",
                .snare = "....X.......X...",
                .clap = "....x.......x...",
                .hat = "x.x.x.x.x.x.x.x.",
                .openHat = "..............x."};
    p.bassRhythm = "r.r.r.r.r.r.o.r.";
    p.chordKind = ChordKind::Stabs;
    p.chordRhythm = "x-.x-.x---x-x-..";
    // Both lead patterns start notes on odd steps only, which keeps the hits on an even grid.
    p.leadRhythmA = "x-x-x---x-x-x---x-x-x-x-x-------";
    p.leadRhythmB = "x---x-x-x---x-x-x---x-x-x-x-x---";
    p.voices = {
        .bass = 38, .chords = 4, .pad = 89, .lead = 85, .bassOctave = -2, .chordOctave = 0, .leadOctave = 1};
    // The lengths add up to 32; as four-beat bars at 100 BPM, that is about 77 seconds.
    p.form = {{SectionKind::Intro, 2}, {SectionKind::Verse, 8}, {SectionKind::Build, 4},
              {SectionKind::Drop, 8},  {SectionKind::Break, 4}, {SectionKind::Drop, 4},
              {SectionKind::Outro, 2}};
    p.liftLastDrop = 2;
    p.seed = 101;
    return p;
}

}  // namespace songmaker
