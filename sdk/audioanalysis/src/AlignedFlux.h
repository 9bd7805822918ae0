// A band flux over a shorter window than the detector's long one, its values handed out aligned
// with the long window's frames: frame t of the long window and frame t - shift of this one share
// their middle, so each value is held for `shift` frames before it is used.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "audioanalysis/BandFlux.h"

namespace sdk::audioanalysis {

class AlignedFlux {
public:
    AlignedFlux(const BandFluxSettings& settings, int sampleRate, int longWindowSize)
        : flux_(settings, sampleRate),
          valid_(flux_.Valid() && settings.windowSize <= longWindowSize),
          shift_(valid_
                     ? static_cast<std::size_t>((longWindowSize - settings.windowSize) / 2 / settings.hopSize)
                     : 0),
          history_(shift_ + 1, 0.0f) {}

    bool Valid() const { return valid_; }
    void Feed(std::span<const float> mono) { flux_.Feed(mono, values_); }
    void Finish() { flux_.Finish(values_); }
    // Values computed and not yet taken.
    std::size_t Ready() const { return values_.size(); }
    // The value that goes with long frame t, the i-th ready value going into the history.
    float Take(std::size_t t, std::size_t i) {
        const float early = t >= shift_ ? history_[(t - shift_) % history_.size()] : 0.0f;
        history_[t % history_.size()] = values_[i];
        return early;
    }
    // Drops the first n ready values, once taken.
    void Drop(std::size_t n) {
        values_.erase(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(n));
    }

private:
    BandFlux flux_;
    bool valid_;
    std::size_t shift_;
    std::vector<float> values_, history_;
};

}  // namespace sdk::audioanalysis
