#include "PitchNovelty.h"

#include <algorithm>
#include <cmath>

#include "FastLog.h"

namespace sdk::audioanalysis {

PitchNovelty::PitchNovelty(const PitchNoveltySettings& settings, int sampleRate, int windowSize)
    : settings_(settings) {
    if (sampleRate <= 0 || windowSize < 64 || settings.bandsPerOctave < 1 || settings.lag < 1 ||
        settings.referenceFrames < 1 || settings.neighbours < 0 || !(settings.lowHz > 0))
        return;
    // Triangular bands between log-spaced centres, on the FFT bins; where two centres fall on one
    // bin the band is one bin wide (only the lowest ones, at fine resolutions).
    const double binHz = static_cast<double>(sampleRate) / windowSize;
    const double high = std::min<double>(settings.highHz, sampleRate / 2.0 - 2 * binHz);
    std::vector<double> centres;
    for (double f = settings.lowHz; f <= high; f *= std::pow(2.0, 1.0 / settings.bandsPerOctave))
        centres.push_back(f / binHz);
    for (std::size_t i = 1; i + 1 < centres.size(); ++i) {
        const double lo = centres[i - 1], mid = centres[i], hi = centres[i + 1];
        const int first = static_cast<int>(std::ceil(lo)), last = static_cast<int>(std::floor(hi));
        std::vector<float> w;
        double sum = 0;
        for (int b = first; b <= last; ++b) {
            const double v = b <= mid ? (b - lo) / (mid - lo) : (hi - b) / (hi - mid);
            w.push_back(static_cast<float>(std::max(0.0, v)));
            sum += w.back();
        }
        if (!(sum > 0)) {  // narrower than a bin: the nearest bin alone
            filters_.emplace_back(static_cast<int>(std::lround(mid)), std::vector<float>{1.0f});
            continue;
        }
        for (float& v : w) v = static_cast<float>(v / sum);
        filters_.emplace_back(first, std::move(w));
    }
    for (const auto& [first, w] : filters_) {
        firsts_.push_back(static_cast<std::size_t>(std::max(0, first)));
        counts_.push_back(w.size());
        weights_.insert(weights_.end(), w.begin(), w.end());
        lastBin_ = std::max(lastBin_, firsts_.back() + w.size() - 1);
    }
    const std::size_t n = filters_.size();
    const auto span = static_cast<std::size_t>(settings.referenceFrames);
    bands_.assign(n, 0.0f);
    reference_.assign(n, 0.0f);
    maxed_.assign(n, 0.0f);
    prefix_.assign(n, 0.0f);
    suffix_.assign(n * span, 0.0f);
    history_.assign(n * (span + static_cast<std::size_t>(settings.lag)), 0.0f);
}

// The reference is a maximum over a sliding span of frames, kept as van Herk and Gil-Werman do: the
// span is cut into blocks of its own length; the maximum of the current block so far and, for the
// last complete block, the maximum of each of its tails. A span is the tail of one and the start
// of the next, so two maxima per band a frame, whatever the span (a maximum is exact, so where the
// blocks fall does not change the result).
// Built for AVX2 and the baseline, picked at load time, as the flux's per-hop loops are.
#if defined(__x86_64__)
[[gnu::target_clones("avx2", "default")]]
#endif
void PitchNovelty::Add(std::span<const float> magnitude, std::vector<float>& out) {
    if (!Valid()) return;
    const std::size_t n = filters_.size();
    // The filters read only bins under magnitude.size() (checked when they are made).
    if (magnitude.size() <= lastBin_) return;
    const float* __restrict weight = weights_.data();
    for (std::size_t b = 0; b < n; ++b) {
        const float* __restrict bins = magnitude.data() + firsts_[b];
        const std::size_t count = counts_[b];
        float sum = 0.0f;
        for (std::size_t i = 0; i < count; ++i) sum += weight[i] * bins[i];
        weight += count;
        bands_[b] = 1.0f + settings_.compression * sum;
    }
    float* __restrict bands = bands_.data();
    for (std::size_t b = 0; b < n; ++b) bands[b] = FastLog10(bands[b]);

    const auto span = static_cast<std::size_t>(settings_.referenceFrames);
    const auto lag = static_cast<std::size_t>(settings_.lag);
    const std::size_t depth = span + lag;  // the ring: frames t - 1 back to t - depth
    const auto frame = [&](std::size_t back) { return history_.data() + ((frames_ - back) % depth) * n; };
    float value = 0.0f;
    if (frames_ >= lag) {
        // Frame t - lag joins the span.
        const float* joining = frame(lag);
        if (blockFill_ == span) {
            // The block is complete: its tails' maxima, from the last frame back.
            const float* last = frame(lag + 1);
            float* tail = suffix_.data() + (span - 1) * n;
            std::copy_n(last, n, tail);
            for (std::size_t k = span - 1; k-- > 0;) {
                const float* h = frame(lag + span - k);
                float* row = suffix_.data() + k * n;
                for (std::size_t b = 0; b < n; ++b) row[b] = std::max(h[b], row[n + b]);
            }
            blockFill_ = 0;
        }
        if (blockFill_ == 0)
            std::copy_n(joining, n, prefix_.data());
        else
            for (std::size_t b = 0; b < n; ++b) prefix_[b] = std::max(prefix_[b], joining[b]);
        ++blockFill_;
    }
    if (frames_ + 1 >= lag + span) {
        if (blockFill_ < span) {
            const float* tail = suffix_.data() + blockFill_ * n;
            for (std::size_t b = 0; b < n; ++b) reference_[b] = std::max(prefix_[b], tail[b]);
        } else {
            std::copy(prefix_.begin(), prefix_.end(), reference_.begin());
        }
        // Each band raised to the loudest of its neighbours, one distance at a time.
        std::copy(reference_.begin(), reference_.end(), maxed_.begin());
        for (std::size_t d = 1; d <= static_cast<std::size_t>(settings_.neighbours) && d < n; ++d) {
            for (std::size_t b = d; b < n; ++b) maxed_[b] = std::max(maxed_[b], reference_[b - d]);
            for (std::size_t b = 0; b + d < n; ++b) maxed_[b] = std::max(maxed_[b], reference_[b + d]);
        }
        for (std::size_t b = 0; b < n; ++b) value += std::max(0.0f, bands_[b] - maxed_[b]);
        value /= static_cast<float>(n);
    }
    std::copy(bands_.begin(), bands_.end(),
              history_.begin() + static_cast<std::ptrdiff_t>((frames_ % depth) * n));
    ++frames_;
    out.push_back(value);
}

}  // namespace sdk::audioanalysis
