#pragma once
// The stage's short effects ("fx-single-coin", "fx-firework-whistle", ...) from
// resources/Audio/Sfx, played as one-shots when sound is on. Clips are decoded once.
#include <string>

struct StageSound {
    static constexpr float kVolume = 0.6f;  // below the music
    static void Play(const std::string& id);
};
