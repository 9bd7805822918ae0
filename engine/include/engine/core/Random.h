#pragma once
// One seedable random source for the game (PCG32), with ranges mapped by our own code so that a
// seed gives the same numbers on every compiler and optimisation level.
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::uint64_t seed);
    // Back to the state before any seeding (with the engine context).
    static void ResetState() {
        state_ = kDefaultState;
        inc_ = kDefaultInc;
    }
    // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float Value();  // [0, 1]
    static std::uint32_t NextUInt();

private:
    static constexpr std::uint64_t kDefaultState = 0x853c49e6748fea9bULL, kDefaultInc = 0xda3e39cb94b95bdbULL;
    static inline std::uint64_t state_ = kDefaultState;
    static inline std::uint64_t inc_ = kDefaultInc;
};

}  // namespace engine
