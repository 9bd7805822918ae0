#pragma once
// The in-memory form of one song: timed notes per instrument part, a tempo map and the section
// layout. Everything the tool writes (MIDI, chart, onset list) is derived from this one value.
#include <cstdint>
#include <string>
#include <vector>

#include "SongSections.h"

namespace songmaker {

// What a note does in the music; the chart builder weighs hits by it.
enum class Role : std::uint8_t {
    Kick,
    Snare,
    SnareRoll,
    Clap,
    HatClosed,
    HatOpen,
    Crash,
    Tom,
    Bass,
    Chord,
    Pad,
    Lead
};

struct MidiNote {
    std::uint32_t tick = 0;
    std::uint32_t duration = 0;
    std::uint8_t note = 60;
    std::uint8_t velocity = 100;
    Role role = Role::Lead;
    bool accent = false;  // chord change, phrase start or fill start: a hit a player should feel
};

struct Part {
    std::string name;
    std::uint8_t channel = 0;  // 9 is the General MIDI percussion channel
    std::uint8_t program = 0;  // General MIDI program, 0-based
    std::uint8_t volume = 100;
    std::uint8_t pan = 64;
    std::uint8_t reverb = 40;
    std::vector<MidiNote> notes;
};

struct TempoPoint {
    std::uint32_t tick = 0;
    double bpm = 120.0;
};

using songsections::SectionKind;
using songsections::SectionName;

struct SectionSpan {
    SectionKind kind = SectionKind::Verse;
    std::uint32_t startTick = 0;
    std::uint32_t endTick = 0;
    int firstBar = 0;
    int bars = 0;
};

struct Composition {
    std::string title;
    std::uint16_t ticksPerQuarter = 480;
    int beatsPerBar = 4;
    std::vector<TempoPoint> tempoMap;  // sorted by tick, first at tick 0
    std::vector<SectionSpan> sections;
    std::vector<Part> parts;
    std::uint32_t endTick = 0;  // end of the music, tail included

    std::uint32_t TicksPerBar() const { return static_cast<std::uint32_t>(ticksPerQuarter) * beatsPerBar; }
};

}  // namespace songmaker
