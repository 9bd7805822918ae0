#include "GridOnsets.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace sdk::audioanalysis {

std::vector<Onset> GridOnsets(std::span<const Onset> found, std::span<const float> odf,
                              std::span<const std::uint8_t> quiet, std::span<const float> hat, int sampleRate,
                              double bpm, double confidence, const AnalysisSettings& s) {
    std::vector<Onset> added;
    if (s.gridDivisions < 1 || s.gridSupport <= 0.0f || bpm <= 0.0 || confidence < s.gridMinConfidence ||
        sampleRate <= 0 || s.hopSize <= 0 || odf.empty() || found.size() < 8)
        return added;
    const double hop = static_cast<double>(s.hopSize) / sampleRate;
    // Frame t's onset time, as the peak picker reports it.
    const double shift = (hop * sampleRate - s.windowSize / 2.0) / sampleRate + s.timeOffset;
    const auto frameTime = [&](std::ptrdiff_t t) { return static_cast<double>(t) * hop + shift; };
    const double cell = 60.0 / bpm / s.gridDivisions;
    const double length = frameTime(static_cast<std::ptrdiff_t>(odf.size()) - 1);
    const auto cells = static_cast<std::ptrdiff_t>(length / cell) + 1;
    const auto span = static_cast<std::ptrdiff_t>(std::lround(s.gridSpan / cell));
    if (cells < 2 * s.gridDivisions) return added;

    // The grid's phase at each cell: the circular mean of the onsets' positions within their cell
    // over the span around it, unwrapped so the grid runs on without a jump.
    std::vector<double> phase(static_cast<std::size_t>(cells)), aligned(static_cast<std::size_t>(cells));
    {
        std::size_t lo = 0, hi = 0;
        double c = 0.0, si = 0.0;
        const auto angle = [&](const Onset& o) { return 2.0 * M_PI * std::fmod(o.timestamp / cell, 1.0); };
        double last = 0.0;
        for (std::ptrdiff_t k = 0; k < cells; ++k) {
            const double from = (static_cast<double>(k - span)) * cell,
                         to = (static_cast<double>(k + span)) * cell;
            while (hi < found.size() && found[hi].timestamp < to) {
                c += std::cos(angle(found[hi]));
                si += std::sin(angle(found[hi]));
                ++hi;
            }
            while (lo < hi && found[lo].timestamp < from) {
                c -= std::cos(angle(found[lo]));
                si -= std::sin(angle(found[lo]));
                ++lo;
            }
            const double n = static_cast<double>(hi - lo);
            const auto i = static_cast<std::size_t>(k);
            aligned[i] = n >= 4 ? std::hypot(c, si) / n : 0.0;
            double p = n > 0 ? std::atan2(si, c) : last;
            while (p - last > M_PI) p -= 2.0 * M_PI;
            while (p - last < -M_PI) p += 2.0 * M_PI;
            phase[i] = last = p;
        }
    }
    const auto gridTime = [&](std::ptrdiff_t k) {
        return (static_cast<double>(k) + phase[static_cast<std::size_t>(k)] / (2.0 * M_PI)) * cell;
    };
    // Which grid points have an onset near them.
    std::vector<std::uint8_t> hit(static_cast<std::size_t>(cells), 0);
    {
        std::size_t j = 0;
        for (std::ptrdiff_t k = 0; k < cells; ++k) {
            const double g = gridTime(k);
            while (j < found.size() && found[j].timestamp < g - s.gridHit) ++j;
            hit[static_cast<std::size_t>(k)] = j < found.size() && found[j].timestamp <= g + s.gridHit;
        }
    }
    const int d = s.gridDivisions;

    const auto frames = static_cast<std::ptrdiff_t>(odf.size());
    const auto searchFrames = static_cast<std::ptrdiff_t>(std::lround(s.gridSearch / hop));
    const auto before = static_cast<std::ptrdiff_t>(std::lround(s.preAverage / hop)),
               after = static_cast<std::ptrdiff_t>(std::lround(s.postAverage / hop));
    // Each point's candidate: the frame of the largest value near it, when that is a peak of its
    // own (not the slope of a larger one beside it), not in silence, and at least gridFactor
    // times the local median plus gridThreshold.
    std::vector<float> local;
    // The frame of the largest value of `f` near `at`, when that is a peak of its own (not the
    // slope of a larger one beside it), not in silence, and at least `factor` times the local
    // median plus `threshold`; otherwise -1.
    const auto peakNear = [&](std::span<const float> f, double at, float factor,
                              float threshold) -> std::ptrdiff_t {
        const auto centre = static_cast<std::ptrdiff_t>(std::lround((at - shift) / hop));
        std::ptrdiff_t best = -1;
        for (std::ptrdiff_t t = std::max<std::ptrdiff_t>(0, centre - searchFrames);
             t <= std::min(frames - 1, centre + searchFrames); ++t)
            if (best < 0 || f[static_cast<std::size_t>(t)] > f[static_cast<std::size_t>(best)]) best = t;
        if (best < 0 || quiet[static_cast<std::size_t>(best)]) return -1;
        const float v = f[static_cast<std::size_t>(best)];
        if ((best > 0 && f[static_cast<std::size_t>(best - 1)] > v) ||
            (best + 1 < frames && f[static_cast<std::size_t>(best + 1)] > v))
            return -1;
        local.assign(f.begin() + std::max<std::ptrdiff_t>(0, best - before),
                     f.begin() + std::min(frames, best + after + 1));
        auto mid = local.begin() + static_cast<std::ptrdiff_t>(local.size() / 2);
        std::nth_element(local.begin(), mid, local.end());
        return v >= factor * *mid + threshold ? best : -1;
    };
    // A candidate in the detection function, or else in the hat function.
    const bool withHat = s.gridHatFactor > 0.0f && hat.size() == odf.size();
    const auto candidateNear = [&](double at) {
        const std::ptrdiff_t t = peakNear(odf, at, s.gridFactor, s.gridThreshold);
        return t >= 0 || !withHat ? t : peakNear(hat, at, s.gridHatFactor, s.gridHatThreshold);
    };
    std::vector<std::ptrdiff_t> candidate(static_cast<std::size_t>(cells), -1);
    // Running count of candidates halfway between two points, where a grid of this fineness has
    // no notes: how often the music (or its noise) gives one anyway.
    std::vector<int> offGrid(static_cast<std::size_t>(cells) + 1, 0);
    for (std::ptrdiff_t k = 0; k < cells; ++k) {
        const auto i = static_cast<std::size_t>(k);
        candidate[i] = candidateNear(gridTime(k));
        offGrid[i + 1] = offGrid[i] + (candidateNear(gridTime(k) + cell / 2) >= 0 ? 1 : 0);
    }

    std::size_t next = 0;  // the first found onset not before the point being looked at
    for (std::ptrdiff_t k = 0; k < cells; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (hit[i] || candidate[i] < 0 || aligned[i] < s.gridAlignment) continue;
        // How many of the points at this position of the beat in the span have an onset or a
        // candidate: noise gives a candidate now and then, a position that is played nearly always.
        int played = 0, points = 0;
        for (std::ptrdiff_t j = k - (span / d) * d; j <= k + span; j += d) {
            if (j < 0 || j >= cells || j == k) continue;
            ++points;
            played += hit[static_cast<std::size_t>(j)] || candidate[static_cast<std::size_t>(j)] >= 0;
        }
        if (points == 0) continue;
        const std::ptrdiff_t lo = std::max<std::ptrdiff_t>(0, k - span), hi = std::min(cells, k + span + 1);
        const double chance = static_cast<double>(offGrid[static_cast<std::size_t>(hi)] -
                                                  offGrid[static_cast<std::size_t>(lo)]) /
                              static_cast<double>(hi - lo);
        // The share of this position's points that are played, chance candidates taken out.
        const double rate = static_cast<double>(played) / points;
        if (chance >= 1.0 || (rate - chance) / (1.0 - chance) < s.gridSupport) continue;
        const std::ptrdiff_t best = candidate[i];
        const double time = frameTime(best);
        // Never within the minimum gap of an onset found or added.
        while (next < found.size() && found[next].timestamp < time) ++next;
        const bool nearFound = (next < found.size() && found[next].timestamp - time < s.minimumGap) ||
                               (next > 0 && time - found[next - 1].timestamp < s.minimumGap);
        const bool nearAdded = !added.empty() && time - added.back().timestamp < s.minimumGap;
        if (nearFound || nearAdded || time < 0.0) continue;
        added.push_back({static_cast<float>(time), odf[static_cast<std::size_t>(best)]});
    }
    return added;
}

std::vector<Onset> MergeOnsets(std::vector<Onset> found, std::span<const Onset> extra) {
    if (extra.empty()) return found;
    std::vector<Onset> merged;
    merged.reserve(found.size() + extra.size());
    std::merge(found.begin(), found.end(), extra.begin(), extra.end(), std::back_inserter(merged),
               [](const Onset& a, const Onset& b) { return a.timestamp < b.timestamp; });
    return merged;
}

}  // namespace sdk::audioanalysis
