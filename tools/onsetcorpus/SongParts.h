// Pieces the corpus songs are written from: a deterministic generator and General MIDI drums.
#pragma once

#include <cstdint>

#include "Song.h"

namespace onsetcorpus {

// A small deterministic generator, so the corpus is the same on every machine.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    std::uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    int Range(int lo, int hi) {
        return lo + static_cast<int>(Next() % static_cast<std::uint32_t>(hi - lo + 1));
    }
    bool Chance(int percent) { return Range(0, 99) < percent; }
    std::uint8_t Velocity(int lo, int hi) { return static_cast<std::uint8_t>(Range(lo, hi)); }

private:
    std::uint32_t state_;
};

inline constexpr std::uint8_t kDrums = 9;
inline constexpr std::uint8_t kKick = 36, kSnare = 38, kClosedHat = 42, kOpenHat = 46, kLowTom = 45,
                              kHighTom = 50, kCrash = 49, kRide = 51, kRimShot = 37, kPedalHat = 44;

// One bar of a rock kit (kick 1 and 3, snare 2 and 4, eighth hats); `fill` ends it with toms.
void AddDrumBar(Song& song, Lcg& rng, double bar, bool fill, bool sparse);

}  // namespace onsetcorpus
