// What makes an imported file playable, and what the player is told when it is not.
#pragma once
#include <string>

#include "engine/audio/AudioClip.h"

namespace sdk::audioimport {

// Songs below this rate are refused: the game's timing and analysis assume at least CD rate.
inline constexpr int kMinimumSampleRate = 44100;
inline constexpr const char* kUnsupportedSampleRateMessage =
    "Unsupported audio. Please make sure your song has the sample rate from 44100Hz.";

// Empty when the clip can be played; otherwise the message to show.
std::string CheckSampleRate(const engine::audio::AudioClip& clip);

// The name an imported clip gets, and the title the game shows for the song: the file's name
// without folder and extension ("/music/My Tune.mp3" -> "My Tune").
std::string ClipNameForPath(const std::string& path);

}  // namespace sdk::audioimport
