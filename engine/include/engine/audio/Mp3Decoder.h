#pragma once
// MP3 (and MPEG layer 1/2) decoding with libmpg123, gapless: the encoder's delay and padding that
// the LAME/Xing header records are removed (MPEG-1 streams, 32-48 kHz; mpg123 leaves MPEG-2 ones
// as they are), so a sound at time t in the source is at time t in the clip. ID3v1/ID3v2 and APEv2
// tags are skipped. A file cut short decodes to the frames that are complete.
//
// Refused, with a sentence for the player: files of other containers (a WAV, Ogg, FLAC… renamed to
// .mp3), data of which most is not MPEG frames (a stray frame sync in other data), and audio longer
// than kMaxDecodeSeconds, found from the frame headers before anything is decoded.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/DecodeLimits.h"

namespace engine::audio {

// Decodes the file at `path`: a regular file of at most kMaxAudioFileBytes. The clip is named after
// the file name without folder and extension.
DecodeResult DecodeMp3File(const std::string& path, SampleFormat format = SampleFormat::Float32);

// The bytes of the audio file at `path`, checked as DecodeMp3File checks it; null, and the sentence
// why in `error`, when it cannot be read.
std::optional<std::string> ReadAudioFile(const std::string& path, std::string& error);

// Decodes MP3 bytes held in memory; the clip is named `name`.
DecodeResult DecodeMp3Memory(std::span<const std::uint8_t> bytes, std::string name,
                             SampleFormat format = SampleFormat::Float32);

}  // namespace engine::audio
