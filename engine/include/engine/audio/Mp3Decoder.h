#pragma once
// MP3 (and MPEG layer 1/2) decoding with libmpg123, gapless: the encoder's delay and padding that
// the LAME/Xing header records are removed (MPEG-1 streams, 32-48 kHz; mpg123 leaves MPEG-2 ones
// as they are), so a sound at time t in the source is at time t in the clip. ID3v1/ID3v2 tags are
// skipped. A file cut short decodes to the frames that are complete.
#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine::audio {

// Longest audio accepted, so that a huge file cannot exhaust memory (about 320 MB of stereo floats).
inline constexpr double kMaxDecodeSeconds = 30.0 * 60.0;

// Decodes the file at `path`. The clip is named after the file name without folder and extension.
DecodeResult DecodeMp3File(const std::string& path);

// Decodes MP3 bytes held in memory; the clip is named `name`.
DecodeResult DecodeMp3Memory(std::span<const std::uint8_t> bytes, std::string name);

}  // namespace engine::audio
