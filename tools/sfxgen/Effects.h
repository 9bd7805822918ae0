#pragma once
// The game's effect sounds by id, each a short recipe for the synthesiser.
#include <span>
#include <string_view>
#include <vector>

namespace sfxgen {

struct Effect {
    std::string_view id;       // the file is <id>.wav
    std::string_view meaning;  // what the player just did
    std::vector<float> (*render)(int rate);
};

std::span<const Effect> Effects();

inline constexpr int kRate = 48000;
inline constexpr double kPeak = 0.5;  // -6 dBFS: effects sit below the music

}  // namespace sfxgen
