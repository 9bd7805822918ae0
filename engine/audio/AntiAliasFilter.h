#pragma once
// Source-side low-pass for a voice that plays faster than the output rate can carry (step above
// one clip frame per output frame: speeding up, or a clip at a higher rate than the device). Clip
// frames are filtered below the output's Nyquist frequency before the cubic interpolation, so high
// content is dropped instead of folding back as audible aliases. Each clip frame is filtered once:
// a small cache keeps the frames the interpolator is using. Everything is fixed size: the mixer
// thread may design and run it without allocating.
#include <array>
#include <cstdint>

namespace engine::audio {

class AntiAliasFilter {
public:
    static constexpr int kRadius = 16;  // 33 taps

    // `step`: clip frames per output frame. At or below 1 the filter is off.
    void Design(double step);
    bool Active() const { return active_; }
    // Forgets cached frames (the clip changed).
    void Reset();
    // Frame k of the clip, filtered; mono gives left == right. Frames beyond the ends wrap for a
    // looping clip and repeat the edge frame otherwise.
    // `Sample` is float or std::int16_t (full scale 32768).
    template <typename Sample>
    void At(const Sample* data, int channels, std::int64_t frames, bool loop, std::int64_t k, float& left,
            float& right);

private:
    struct Entry {
        std::int64_t frame = -1;
        float left = 0, right = 0;
    };
    std::array<float, 2 * kRadius + 1> taps_{};
    std::array<Entry, 8> cache_{};
    double designedFor_ = 0;
    bool active_ = false;
};

}  // namespace engine::audio
