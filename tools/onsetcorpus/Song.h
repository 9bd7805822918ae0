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

struct Song {
    std::string name;
    double bpm = 120.0;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> programs;  // channel, General MIDI program
    std::vector<SongNote> notes;

    // Format 0 file, 480 ticks a quarter, one tempo.
    std::vector<std::uint8_t> Midi() const;
    // Distinct note-on times in seconds, ascending: the onsets a listener hears.
    std::vector<double> OnsetTimes() const;
    double LengthSeconds() const;
};

// The corpus's kinds of song. `seconds` is roughly how long each lasts.
Song PercussiveSong(double seconds, std::uint32_t seed);
Song PluckedSong(double seconds, std::uint32_t seed);
Song PadsUnderPercussionSong(double seconds, std::uint32_t seed);

}  // namespace onsetcorpus
