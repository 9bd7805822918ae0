// A test song written in code: notes on a beat grid at one tempo, and its Standard MIDI File.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace onsetcorpus {

struct SongNote {
    double beat;    // position in quarter notes
    double length;  // quarter notes
    std::uint8_t channel;
    std::uint8_t key;
    std::uint8_t velocity;
};

// A controller or pitch-bend message at a beat.
struct SongControl {
    double beat;
    std::vector<std::uint8_t> bytes;
};

struct Song {
    std::string name;
    double bpm = 120.0;                                           // the tempo at the start
    std::vector<std::pair<std::uint8_t, std::uint8_t>> programs;  // channel, General MIDI program
    std::vector<SongNote> notes;
    std::vector<std::pair<double, double>> tempoChanges;  // beat, new tempo
    std::vector<SongControl> controls;

    // Format 0 file, 480 ticks a quarter.
    std::vector<std::uint8_t> Midi() const;
    // Distinct note-on times in seconds, ascending: the onsets a listener hears.
    std::vector<double> OnsetTimes() const;
    double LengthSeconds() const;
    double Seconds(double beat) const;
    // The tempo held for the most seconds (the song's tempo when it changes).
    double MainBpm() const;

    void Control(double beat, std::uint8_t channel, std::uint8_t number, std::uint8_t value);
    void PitchBend(double beat, std::uint8_t channel, double semitones);
};

// The corpus's kinds of song. `seconds` is roughly how long each lasts.
Song PercussiveSong(double seconds, std::uint32_t seed);
Song PluckedSong(double seconds, std::uint32_t seed);
Song PadsUnderPercussionSong(double seconds, std::uint32_t seed);

}  // namespace onsetcorpus
