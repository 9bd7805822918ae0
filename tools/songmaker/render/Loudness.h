#pragma once
// Brings every song to the same loudness, so moving from one song to the next never jumps in
// volume: measures the render's integrated loudness (EBU R128), applies the gain that reaches the
// target, and holds the peaks under a ceiling with a look-ahead limiter.
#include <string>
#include <vector>

namespace songmaker {

struct LevelSettings {
    double targetLufs = -14.0;
    double ceilingDb = -1.5;  // sample peak; the MP3 encoder's overshoot stays under -1 dBFS
    double lookAheadMs = 5.0;
    double releaseMs = 120.0;
};

struct LevelReport {
    bool ok = false;
    std::string error;
    double inputLufs = 0, gainDb = 0, limitedDb = 0;  // the deepest gain reduction of the limiter
};

// Loudness of interleaved float frames, LUFS (-inf for silence).
double IntegratedLoudness(const std::vector<float>& interleaved, int channels, int sampleRate);
// In place: gain, then the limiter. Returns the deepest reduction in dB (0 when it never acted).
double ApplyGainAndLimit(std::vector<float>& interleaved, int channels, int sampleRate, double gainDb,
                         const LevelSettings& s);
// Reads a WAV, levels it, writes a 32-bit float WAV.
LevelReport LevelWavFile(const std::string& in, const std::string& out, const LevelSettings& s = {});

}  // namespace songmaker
