#include "level/OwnSongLevel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

namespace Ravlune::Level {

namespace {

using sdk::audioanalysis::Onset;

bool Usable(const Onset& o, float length) {
    // Up to and including the clip's end: an onset in the last block still counts.
    return std::isfinite(o.timestamp) && o.timestamp >= 0 && o.timestamp <= length + 0.001f;
}

float StrengthOf(const Onset& o) { return std::isfinite(o.strength) && o.strength > 0 ? o.strength : 0.0f; }

// Distance from `t` to the nearest line of a grid with spacing `step` starting at `phase`.
float GridDistance(float t, float phase, float step) {
    float r = std::fmod(t - phase, step);
    if (r < 0) r += step;
    return std::min(r, step - r);
}

}  // namespace

float OwnSongGapAt(float time, float length, const OwnSongPacing& pacing) {
    float progress = length > 0 ? std::clamp(time / length, 0.0f, 1.0f) : 0.0f;
    return pacing.firstGap + (pacing.lastGap - pacing.firstGap) * progress;
}

float BeatPhase(std::span<const Onset> onsets, float beat, float window) {
    if (!(beat > 0) || onsets.empty()) return 0;
    // Strength-weighted votes in phase bins; a vote counts for every bin within the window, so the
    // winner is the phase that puts the most strength on the grid, not the busiest single bin.
    constexpr int kBins = 96;
    std::vector<double> votes(kBins, 0.0);
    const float binWidth = beat / kBins;
    const int reach = std::max(0, static_cast<int>(window / binWidth));
    for (const Onset& o : onsets) {
        if (!std::isfinite(o.timestamp)) continue;
        float r = std::fmod(o.timestamp, beat);
        if (r < 0) r += beat;
        int bin = std::min(kBins - 1, static_cast<int>(r / binWidth));
        for (int d = -reach; d <= reach; ++d)
            votes[static_cast<std::size_t>((bin + d + kBins) % kBins)] += StrengthOf(o);
    }
    auto best = std::max_element(votes.begin(), votes.end()) - votes.begin();
    return (static_cast<float>(best) + 0.5f) * binWidth;
}

std::vector<Lumetra::ContentReader::NoteData> OwnSongLevelNotes(std::span<const Onset> onsets, float tempo,
                                                                float length, const OwnSongPacing& pacing) {
    std::vector<Onset> usable;
    usable.reserve(onsets.size());
    for (const Onset& o : onsets)
        if (Usable(o, length)) usable.push_back(o);
    std::stable_sort(usable.begin(), usable.end(),
                     [](const Onset& a, const Onset& b) { return a.timestamp < b.timestamp; });

    const float beat = tempo > 0 && std::isfinite(tempo) ? 60.0f / tempo : 0.0f;
    const float phase = BeatPhase(usable, beat, pacing.onGridWindow);
    std::vector<float> priority(usable.size());
    for (std::size_t i = 0; i < usable.size(); ++i) {
        float weight = 1.0f;
        if (beat > 0) {
            float t = usable[i].timestamp;
            if (GridDistance(t, phase, beat) <= pacing.onGridWindow)
                weight = pacing.onBeatWeight;
            else if (GridDistance(t, phase, beat * 0.5f) <= pacing.onGridWindow)
                weight = pacing.onHalfBeatWeight;
        }
        priority[i] = StrengthOf(usable[i]) * weight;
    }

    // The most important onsets claim their place first; an onset is kept when no kept note lies
    // within the gap on either side of it (the gap of the earlier of the two).
    std::vector<std::size_t> order(usable.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return priority[a] > priority[b]; });
    std::vector<char> kept(usable.size(), 0);
    std::vector<float> keptTimes;  // sorted
    for (std::size_t idx : order) {
        float t = usable[idx].timestamp;
        auto after = std::lower_bound(keptTimes.begin(), keptTimes.end(), t);
        if (after != keptTimes.end() && *after - t < OwnSongGapAt(t, length, pacing)) continue;
        if (after != keptTimes.begin()) {
            float before = *std::prev(after);
            if (t - before < OwnSongGapAt(before, length, pacing)) continue;
        }
        keptTimes.insert(after, t);
        kept[idx] = 1;
    }

    // The accents: the kept notes of the highest priority, as many as the share asks, and only
    // those that stand out (half again the median); where nothing stands out, nothing shakes.
    std::vector<float> keptPriorities;
    for (std::size_t i = 0; i < usable.size(); ++i)
        if (kept[i]) keptPriorities.push_back(priority[i]);
    float accentFrom = INFINITY;
    const auto accents =
        static_cast<std::size_t>(static_cast<float>(keptPriorities.size()) * pacing.accentShare);
    if (accents > 0) {
        std::vector<float> sorted = keptPriorities;
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        const float median = sorted[sorted.size() / 2];
        accentFrom = std::max(
            {sorted[accents - 1], pacing.accentOverMedian * median, std::numeric_limits<float>::min()});
    }

    std::vector<Lumetra::ContentReader::NoteData> notes;
    notes.reserve(keptTimes.size());
    for (std::size_t i = 0; i < usable.size(); ++i) {
        if (!kept[i]) continue;
        Lumetra::ContentReader::NoteData n{};
        n.timeAppear = usable[i].timestamp;
        n.nodeID = static_cast<int>(notes.size());
        n.isShake = priority[i] >= accentFrom;
        notes.push_back(n);
    }
    return notes;
}

}  // namespace Ravlune::Level
