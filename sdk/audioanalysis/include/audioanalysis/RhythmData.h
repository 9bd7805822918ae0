// The result container of an analysis. The analyser's worker fills it while the game reads it,
// so every access takes its lock; readers get copies.
#pragma once

#include <mutex>
#include <vector>

#include "audioanalysis/Onset.h"

namespace sdk::audioanalysis {

class RhythmData {
public:
    // Onsets with start <= timestamp < end, in time order, appended to `out`.
    void GetOnsets(float start, float end, std::vector<Onset>& out) const;
    std::vector<Onset> GetOnsets(float start, float end) const;
    std::size_t OnsetCount() const;
    // Seconds of the clip analysed so far.
    float AnalysedLength() const;
    // Estimated tempo in BPM; 0 until the analysis is done or when none could be found.
    float Tempo() const;
    // 0..1, how sure the tempo is; 0 until the analysis is done.
    float TempoConfidence() const;

    // Used by the analyser.
    void Append(const std::vector<Onset>& onsets, float analysedLength);
    void SetTempo(float bpm, float confidence);
    // Onsets found once the whole song is in, merged into their places.
    void Add(const std::vector<Onset>& onsets);

private:
    mutable std::mutex mutex_;
    std::vector<Onset> onsets_;
    float analysedLength_ = 0.0f;
    float tempo_ = 0.0f;
    float tempoConfidence_ = 0.0f;
};

}  // namespace sdk::audioanalysis
