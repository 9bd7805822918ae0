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
    const std::size_t n = filters_.size();
    bands_.assign(n, 0.0f);
    reference_.assign(n, 0.0f);
    maxed_.assign(n, 0.0f);
    history_.assign(n * static_cast<std::size_t>(settings.referenceFrames + settings.lag - 1), 0.0f);
}

void PitchNovelty::Add(std::span<const float> magnitude, std::vector<float>& out) {
    if (!Valid()) return;
    const std::size_t n = filters_.size();
    for (std::size_t b = 0; b < n; ++b) {
        const auto& [first, weights] = filters_[b];
        float sum = 0.0f;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            const std::size_t bin = static_cast<std::size_t>(first) + i;
            if (bin < magnitude.size()) sum += weights[i] * magnitude[bin];
        }
        bands_[b] = FastLog10(1.0f + settings_.compression * sum);
    }
    // The ring holds frames t - 1 back to t - (referenceFrames + lag - 1); the reference is the
    // oldest referenceFrames of them.
    const auto depth = static_cast<std::size_t>(settings_.referenceFrames + settings_.lag - 1);
    float value = 0.0f;
    if (frames_ >= depth) {
        std::fill(reference_.begin(), reference_.end(), 0.0f);
        for (std::size_t back = static_cast<std::size_t>(settings_.lag); back <= depth; ++back) {
            const float* h = history_.data() + ((frames_ - back) % depth) * n;
            for (std::size_t b = 0; b < n; ++b) reference_[b] = std::max(reference_[b], h[b]);
        }
        const auto reach = static_cast<std::ptrdiff_t>(settings_.neighbours);
        for (std::ptrdiff_t b = 0; b < static_cast<std::ptrdiff_t>(n); ++b) {
            float v = reference_[static_cast<std::size_t>(b)];
            for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, b - reach);
                 j <= std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(n) - 1, b + reach); ++j)
                v = std::max(v, reference_[static_cast<std::size_t>(j)]);
            maxed_[static_cast<std::size_t>(b)] = v;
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
