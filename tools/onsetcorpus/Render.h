// Turns a song's MIDI into audio with the content tools: FluidSynth, sox and lame. Programs are
// started with fixed argument lists (no shell), so file names are never interpreted.
#pragma once

#include <string>
#include <vector>

namespace onsetcorpus {

// Runs `argv` (argv[0] looked up on PATH), output discarded. True when it exits with 0.
bool RunProgram(const std::vector<std::string>& argv);

struct RenderOptions {
    bool noisy = false;         // mix in pink noise
    double noiseVolume = 0.08;  // sox vol of the pink noise against the song normalised to -1 dBFS
    int bitrate = 128;          // lame kbps
    bool mono = false;
};

// midi -> <base>.wav (normalised) -> <base>.mp3. Intermediate files keep their names beside it.
bool RenderSong(const std::string& midiPath, const std::string& base, double seconds,
                const RenderOptions& options, std::string& error);

}  // namespace onsetcorpus
