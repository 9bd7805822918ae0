#include "AntiAliasFilter.h"

#include <cmath>

namespace engine::audio {

void AntiAliasFilter::Design(double step) {
    if (step <= 1.0 + 1e-6) {
        active_ = false;
        designedFor_ = 0;
        return;
    }
    active_ = true;
    if (step == designedFor_) return;
    designedFor_ = step;
    // Windowed sinc (Blackman). The transition band of 49 taps is about 0.11 cycles per sample wide;
    // it ends at the output's Nyquist frequency as seen in the clip, 0.5 / step.
    const double cutoff = std::fmax(0.05, 0.5 / step - 0.055);
    double sum = 0;
    for (int j = -kRadius; j <= kRadius; ++j) {
        const double x = 2.0 * cutoff * j;
        const double sinc = j == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
        const double w =
            0.42 + 0.5 * std::cos(M_PI * j / (kRadius + 1)) + 0.08 * std::cos(2 * M_PI * j / (kRadius + 1));
        taps_[j + kRadius] = static_cast<float>(2.0 * cutoff * sinc * w);
        sum += taps_[j + kRadius];
    }
    for (float& t : taps_) t = static_cast<float>(t / sum);  // unity gain at DC
    Reset();
}

void AntiAliasFilter::Reset() { cache_.fill(Entry{}); }

namespace {
// 16-bit values are summed as they are and the sum scaled once: scaling by a power of two is exact,
// so the result is the same as filtering the float values k / 32768.
template <typename Sample>
constexpr float kScale = 1.0f;
template <>
constexpr float kScale<std::int16_t> = 1.0f / 32768.0f;
inline float Value(float s) { return s; }
inline float Value(std::int16_t s) { return static_cast<float>(s); }
}  // namespace

template <typename Sample>
void AntiAliasFilter::At(const Sample* data, int channels, std::int64_t frames, bool loop, std::int64_t k,
                         float& left, float& right) {
    Entry& e = cache_[static_cast<std::size_t>(k) & (cache_.size() - 1)];
    if (e.frame != k) {
        float l = 0, r = 0;
        const int last = channels - 1;
        if (k - kRadius >= 0 && k + kRadius < frames) {
            // Four partial sums (a fixed order, so results stay repeatable) let the loop pipeline.
            const Sample* p = data + (k - kRadius) * channels;
            float l4[4] = {0, 0, 0, 0}, r4[4] = {0, 0, 0, 0};
            constexpr int kTaps = 2 * kRadius + 1;
            int j = 0;
            for (; j + 4 <= kTaps; j += 4) {
                for (int u = 0; u < 4; ++u) {
                    l4[u] += taps_[j + u] * Value(p[(j + u) * channels]);
                    r4[u] += taps_[j + u] * Value(p[(j + u) * channels + last]);
                }
            }
            for (; j < kTaps; ++j) {
                l4[0] += taps_[j] * Value(p[j * channels]);
                r4[0] += taps_[j] * Value(p[j * channels + last]);
            }
            l = ((l4[0] + l4[1]) + (l4[2] + l4[3])) * kScale<Sample>;
            r = ((r4[0] + r4[1]) + (r4[2] + r4[3])) * kScale<Sample>;
        } else {
            for (int j = -kRadius; j <= kRadius; ++j) {
                std::int64_t i = k + j;
                if (i < 0 || i >= frames)
                    i = loop ? ((i % frames) + frames) % frames : (i < 0 ? 0 : frames - 1);
                l += taps_[j + kRadius] * Value(data[i * channels]);
                r += taps_[j + kRadius] * Value(data[i * channels + last]);
            }
            l *= kScale<Sample>;
            r *= kScale<Sample>;
        }
        e = Entry{k, l, r};
    }
    left = e.left;
    right = e.right;
}

template void AntiAliasFilter::At(const float*, int, std::int64_t, bool, std::int64_t, float&, float&);
template void AntiAliasFilter::At(const std::int16_t*, int, std::int64_t, bool, std::int64_t, float&, float&);

}  // namespace engine::audio
