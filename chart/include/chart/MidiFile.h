// The decoded form of a Standard MIDI File, as the chart reader sees it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lumetra::ContentReader {

enum class MidiFormat { SingleTrack = 0, MultiTrack = 1, MultiSong = 2 };
enum class TimeFormat { TicksPerBeat, FramesPerSecond };

enum class MidiChannelEventType : std::uint8_t {
    None = 0,
    NoteOff = 0x8,
    NoteOn = 0x9,
    NoteAftertouch = 0xA,
    Controller = 0xB,
    ProgramChange = 0xC,
    ChannelAftertouch = 0xD,
    PitchBend = 0xE,
};

enum class MidiMetaEventType : std::uint8_t {
    None = 0xFE,  // not a meta event (the byte never occurs as a meta type we read)
    SequenceNumber = 0x00,
    Text = 0x01,
    Copyright = 0x02,
    TrackName = 0x03,
    InstrumentName = 0x04,
    Lyric = 0x05,
    Marker = 0x06,
    CuePoint = 0x07,
    ChannelPrefix = 0x20,
    EndOfTrack = 0x2F,
    Tempo = 0x51,
    SmpteOffset = 0x54,
    TimeSignature = 0x58,
    KeySignature = 0x59,
    SequencerSpecific = 0x7F,
    Unknown = 0xFD,  // any other meta type; its raw type byte is in parameter1
};

struct MidiHeader {
    std::uint16_t deltaTicksPerQuarterNote = 0;  // 0 when TimeFormat is FramesPerSecond
    MidiFormat midiFormat = MidiFormat::MultiTrack;
    TimeFormat timeFormat = TimeFormat::TicksPerBeat;
    std::uint16_t trackCount = 0;  // as declared in the header
};

struct MidiEvent {
    std::uint32_t deltaTime = 0;           // ticks since the previous event of the track
    std::uint64_t deltaTimeFromStart = 0;  // ticks since the start of the track
    double sampleTime = 0.0;               // seconds since the start, through the tempo map
    MidiMetaEventType midiMetaEvent = MidiMetaEventType::None;
    MidiChannelEventType midiChannelEvent = MidiChannelEventType::None;
    bool isSysEx = false;
    std::vector<std::uint8_t> Parameters;  // meta or system-exclusive payload
    std::uint8_t parameter1 = 0;           // first data byte (key, controller, program)
    std::uint8_t parameter2 = 0;           // second data byte (velocity, value)
    std::uint8_t channel = 0;              // 0..15
};

struct MidiTrack {
    std::uint32_t notesPlayed = 0;           // note-ons with velocity above 0
    std::uint64_t totalTime = 0;             // ticks from start to the last event
    std::vector<std::uint8_t> programs;      // programs selected on melodic channels, in order
    std::vector<std::uint8_t> drumPrograms;  // programs selected on channel 10 (index 9)
    std::vector<MidiEvent> midiEvents;
    std::string trackName;   // the first track-name meta event
    std::string lyricText;   // lyric events joined by spaces
    std::string markerText;  // marker events joined by spaces
};

struct MidiFile {
    MidiHeader header;
    std::vector<MidiTrack> tracks;
};

}  // namespace Lumetra::ContentReader
