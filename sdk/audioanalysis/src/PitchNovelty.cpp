#include "PitchNovelty.h"

#include <algorithm>

namespace sdk::audioanalysis {

PitchNovelty::PitchNovelty(const PitchNoveltySettings& settings, const std::vector<float>& centresHz)
    : settings_(settings) {
    if (settings.lag < 1 || settings.referenceFrames < 1 || settings.neighbours < 0) return;
    const auto from =
        std::find_if(centresHz.begin(), centresHz.end(), [&](float hz) { return hz >= settings.lowHz; });
    const auto to = std::find_if(from, centresHz.end(), [&](float hz) { return hz > settings.highHz; });
    first_ = static_cast<std::size_t>(from - centresHz.begin());
    count_ = static_cast<std::size_t>(to - from);
    const std::size_t n = count_;
    const auto span = static_cast<std::size_t>(settings.referenceFrames);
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
void PitchNovelty::Add(std::span<const float> logBands, std::vector<float>& out) {
    if (!Valid() || logBands.size() < first_ + count_) return;
    const std::size_t n = count_;
    const float* bands = logBands.data() + first_;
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
            std::copy_n(frame(lag + 1), n, suffix_.data() + (span - 1) * n);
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
        for (std::size_t b = 0; b < n; ++b) value += std::max(0.0f, bands[b] - maxed_[b]);
        value /= static_cast<float>(n);
    }
    std::copy_n(bands, n, history_.begin() + static_cast<std::ptrdiff_t>((frames_ % depth) * n));
    ++frames_;
    out.push_back(value);
}

}  // namespace sdk::audioanalysis
