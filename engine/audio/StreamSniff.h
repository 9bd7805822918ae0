#pragma once
// What the first and last bytes of an audio file say before a decoder looks at it: a container
// that is not an MPEG audio stream (mpg123 would hunt through a WAV's samples for something that
// looks like a frame), and the size of the tags around an MPEG stream.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace engine::audio {

// "a WAV file", "an Ogg file", ... when the bytes start (after any ID3v2 tags) with the signature
// of a known audio or video container that is not raw MPEG audio; empty otherwise.
std::string_view ForeignContainer(std::span<const std::uint8_t> bytes);

struct TagExtent {
    std::size_t leading = 0;   // ID3v2 tags at the start
    std::size_t trailing = 0;  // APEv2 and ID3v1 tags at the end
};
// Never more than bytes.size() together.
TagExtent FindTags(std::span<const std::uint8_t> bytes);

}  // namespace engine::audio
