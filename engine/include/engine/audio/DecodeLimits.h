#pragma once
// Limits on audio files from outside (the player's own songs, downloads), so that a huge or
// hostile file cannot exhaust memory.
#include <cstdint>

namespace engine::audio {

// Longest audio accepted (330 MB as 16-bit stereo at 48 kHz, twice that as float).
inline constexpr double kMaxDecodeSeconds = 30.0 * 60.0;

// Largest audio file read. 30 minutes at the highest MPEG bit rate (448 kbit/s) is 101 MB; the
// rest leaves room for tags and cover art. A WAV above it would be longer than about 12 minutes of
// CD-quality audio, so effect sounds and WAV songs of normal length fit.
inline constexpr std::uint64_t kMaxAudioFileBytes = 128ull * 1024 * 1024;

}  // namespace engine::audio
