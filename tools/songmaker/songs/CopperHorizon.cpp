/*
 * Fills one SongPlan with fixed values and returns it by value; it changes no shared state, so
 * repeated calls give equal plans.
 */
#include "songs/Songs.h"

namespace songmaker {

// Driving rock in E minor: picked bass eighths, distorted guitar chords and a guitar lead.
SongPlan CopperHorizon() {
    SongPlan p;
    p.id = "sg05-copperhorizon";
    p.title = "Copper Horizon";
    p.artist = "Kite Engine";
    p.fileName = "copperhorizon";
    p.sceneName = "Song05";
    p.unlockType = 1;
    p.cost = 150;
    // The song list sorts by this: 6 puts the song after Starlit Parade's 5, though AllSongs
    // builds this one first.
    p.order = 6;
    p.isHard = 1;
    p.progression = 4;
    p.feel = "driving rock, power kit, picked bass eighths, distorted guitar chords and lead";
    p.bpm = 140;
    // MIDI note 52 is an E. Counted as zero-based degrees of E minor, the chords below have roots
    // E, C, G and D.
    p.tonic = 52;
    p.scale = kMinor;
    p.chords = {0, 5, 2, 6};
    // hatNote 51 is a ride cymbal in the General MIDI percussion map.
    p.groove = {.kit = 16,
                .kick = "X.....x.X.....x.",
                .snare = "....X.......X...",
                .clap = "",
                .hat = "x.x.x.x.x.x.x.x.",
                .openHat = "",
                .hatNote = 51};
    p.bassRhythm = "r-r-r-r-r-r-r-r-";
    p.chordKind = ChordKind::Stabs;
    // Hits fall on steps 1, 7, 9 and 15, the same as the kick.
    p.chordRhythm = "x-----x-x-----x-";
    p.leadRhythmA = "x---x---x-x-x-------x---x-x-----";
    p.leadRhythmB = "x-x-x-x-x-------x-x-x-x-x-------";
    p.voices = {.bass = 34,
                .chords = 29,
                .pad = 48,
                .lead = 30,
                .bassOctave = -2,
                .chordOctave = -1,
                .leadOctave = 1,
                .chordSize = 3,
                .powerChords = true};
    p.form = {{SectionKind::Intro, 4}, {SectionKind::Verse, 8}, {SectionKind::Build, 4},
              {SectionKind::Drop, 8},  {SectionKind::Break, 4}, {SectionKind::Verse, 8},
              {SectionKind::Build, 4}, {SectionKind::Drop, 8},  {SectionKind::Outro, 4}};
    p.seed = 505;
    return p;
}

}  // namespace songmaker
