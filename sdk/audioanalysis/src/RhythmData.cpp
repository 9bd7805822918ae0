/*
 * Holds one clip's onsets, sorted by time, with its analysed length and tempo, behind one mutex,
 * so that readers can query while an analysis is still adding to it.
 */
#include "audioanalysis/RhythmData.h"

#include <algorithm>
#include <iterator>

namespace sdk::audioanalysis {

// Appends to `out` without clearing it. `end` is excluded, so windows laid end to end return an
// onset once: of 1.0, 2.0 and 3.0, asking for 1 to 3 gives the first two.
void RhythmData::GetOnsets(float start, float end, std::vector<Onset>& out) const {
    std::lock_guard lock(mutex_);
    auto first = std::lower_bound(onsets_.begin(), onsets_.end(), start,
                                  [](const Onset& o, float t) { return o.timestamp < t; });
    for (auto it = first; it != onsets_.end() && it->timestamp < end; ++it) out.push_back(*it);
}

std::vector<Onset> RhythmData::GetOnsets(float start, float end) const {
    std::vector<Onset> out;
    GetOnsets(start, end, out);
    return out;
}

std::size_t RhythmData::OnsetCount() const {
    std::lock_guard lock(mutex_);
    return onsets_.size();
}

float RhythmData::AnalysedLength() const {
    std::lock_guard lock(mutex_);
    return analysedLength_;
}

float RhythmData::Tempo() const {
    std::lock_guard lock(mutex_);
    return tempo_;
}

// Nothing is sorted here: `onsets` must be in time order and no earlier than those held, or the
// binary search in GetOnsets fails.
void RhythmData::Append(const std::vector<Onset>& onsets, float analysedLength) {
    std::lock_guard lock(mutex_);
    onsets_.insert(onsets_.end(), onsets.begin(), onsets.end());
    analysedLength_ = analysedLength;
}

// For onsets that fall among those held; they must be sorted too. Equal times are both kept, the
// older entry first.
void RhythmData::Add(const std::vector<Onset>& onsets) {
    if (onsets.empty()) return;
    std::lock_guard lock(mutex_);
    std::vector<Onset> merged;
    merged.reserve(onsets_.size() + onsets.size());
    std::merge(onsets_.begin(), onsets_.end(), onsets.begin(), onsets.end(), std::back_inserter(merged),
               [](const Onset& a, const Onset& b) { return a.timestamp < b.timestamp; });
    onsets_ = std::move(merged);
}

float RhythmData::TempoConfidence() const {
    std::lock_guard lock(mutex_);
    return tempoConfidence_;
}

void RhythmData::SetTempo(float bpm, float confidence) {
    std::lock_guard lock(mutex_);
    tempo_ = bpm;
    tempoConfidence_ = confidence;
}

}  // namespace sdk::audioanalysis
