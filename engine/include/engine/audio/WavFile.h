#pragma once
// RIFF/WAVE files: effects are shipped as WAV, and decoded songs can be written out for listening.
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine::audio {

// Reads PCM (8/16/32-bit) or 32-bit float WAV, mono or stereo, into a float clip named after the
// file name without extension.
DecodeResult LoadWavFile(const std::string& path);

// Writes the clip as 16-bit PCM WAV (samples clamped to -1..1). The file appears complete or not at
// all: it is written under a temporary name and renamed. False and `error` set on failure.
bool WriteWavFile(const std::string& path, const AudioClip& clip, std::string& error);

}  // namespace engine::audio
