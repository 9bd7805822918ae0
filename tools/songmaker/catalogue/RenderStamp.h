#pragma once
// Written beside a song's MIDI each time its MP3 is rendered: which MIDI the MP3 was made from and
// which MP3 came out. The content check compares it with a fresh composition and the committed
// MP3, so a composition changed without re-rendering its audio is caught.
#include <cstdint>
#include <span>
#include <string>

namespace songmaker {

std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes);
std::string RenderStamp(std::span<const std::uint8_t> midi, std::span<const std::uint8_t> mp3);

}  // namespace songmaker
