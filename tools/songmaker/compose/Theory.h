#pragma once
// Scales, chords and a small portable random source. Degrees are 0-based scale steps and may run
// past the octave in either direction (degree 7 is the tonic an octave up).
#include <array>
#include <cstdint>
#include <vector>

namespace songmaker {

struct Scale {
    std::array<int, 7> steps;
};

inline constexpr Scale kMajor{{0, 2, 4, 5, 7, 9, 11}};
inline constexpr Scale kMinor{{0, 2, 3, 5, 7, 8, 10}};
inline constexpr Scale kDorian{{0, 2, 3, 5, 7, 9, 10}};
inline constexpr Scale kMixolydian{{0, 2, 4, 5, 7, 9, 10}};
inline constexpr Scale kHarmonicMinor{{0, 2, 3, 5, 7, 8, 11}};

// MIDI note number of a scale degree above `tonic`.
int ScaleNote(int tonic, const Scale& scale, int degree);

// Stacked thirds on `degree`: 3 notes for a triad, 4 for a seventh chord.
std::vector<int> ChordNotes(int tonic, const Scale& scale, int degree, int size);

// Degrees (0-based, relative to the tonic) that belong to the chord on `root`, within one octave band.
bool IsChordTone(int degree, int root);

// xorshift32: the same numbers on every compiler and standard library, unlike <random>'s distributions.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
    std::uint32_t Next();
    int Below(int bound);  // 0 <= value < bound
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    std::uint32_t state_;
};

}  // namespace songmaker
