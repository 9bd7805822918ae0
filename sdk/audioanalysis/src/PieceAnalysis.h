// A whole clip's onsets found in time pieces on several threads, with the same result as one
// pass: each piece starts early enough for the detector to settle and runs on past its end, and
// keeps only the onsets inside its own span.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audioanalysis/AnalysisSettings.h"
#include "audioanalysis/Onset.h"

namespace sdk::audioanalysis {

struct PieceResult {
    std::vector<Onset> onsets;
    std::vector<float> detection;     // the whole clip's detection function, one value a hop
    std::vector<float> rhythm;        // and what its tempo is read from (see RhythmFunction)
    std::vector<std::uint8_t> quiet;  // and its frames under the silence gate
    std::vector<float> hat;           // the hat function (empty unless asked for)
    double frameRate = 0.0;
    std::string error;
};

// `pieces` threads (1 = one pass on the calling thread); `audio` is interleaved, `channels` a frame,
// analysed as the mean of its channels.
PieceResult AnalyzeInPieces(std::span<const float> audio, int channels, int sampleRate,
                            const AnalysisSettings& settings, unsigned pieces);

}  // namespace sdk::audioanalysis
