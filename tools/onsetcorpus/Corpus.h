// The onset-accuracy corpus: which songs it holds, how they are made and read back.
#pragma once

#include <string>
#include <vector>

#include "Render.h"
#include "Song.h"

namespace onsetcorpus {

struct CorpusEntry {
    std::string name;  // file base name, e.g. "plucked-noisy"
    std::vector<double> onsets;
    double bpm = 0.0;
};

// Every kind of song, clean and with noise.
std::vector<std::pair<Song, bool>> CorpusSongs(double seconds, std::uint32_t seed = 0);

// The songs the analysis is tuned on, and the check set: the same styles, other songs (other seeds,
// tempos, presets and patterns), never used for tuning. `seconds` is each song's rough length.
std::vector<std::pair<Song, bool>> TuningSet(double seconds);
std::vector<std::pair<Song, bool>> CheckSet(double seconds);

// Renders `songs` into `dir` as <name>.mp3 with <name>.onsets (see MakeCorpus).
bool MakeSongs(const std::string& dir, const std::vector<std::pair<Song, bool>>& songs,
               const RenderOptions& base, bool keepOnlyMp3, std::string& error);

// Writes <dir>/<name>.mid, .mp3 and .onsets (ground truth). Returns false with `error` set.
// `seed` varies the songs' patterns (0 is the committed corpus; others serve as a check set).
bool MakeCorpus(const std::string& dir, double seconds, const RenderOptions& base, bool keepOnlyMp3,
                std::uint32_t seed, std::string& error);

// The ground-truth file: "bpm <value>" then one onset time in seconds a line.
bool WriteTruth(const std::string& path, const CorpusEntry& entry);
bool ReadTruth(const std::string& path, CorpusEntry& entry);

// Every <name>.onsets file in `dir` with its <name>.mp3, sorted by name.
std::vector<CorpusEntry> ListCorpus(const std::string& dir);

}  // namespace onsetcorpus
