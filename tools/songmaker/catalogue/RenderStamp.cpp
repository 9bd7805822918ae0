/*
 * Reduces a MIDI and an MP3 to 64-bit FNV-1a hashes and writes them as two labelled lines.
 */
#include "catalogue/RenderStamp.h"

#include <cstdio>

namespace songmaker {

std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string RenderStamp(std::span<const std::uint8_t> midi, std::span<const std::uint8_t> mp3) {
    // Zero-padding fixes each hash at 16 digits, so the text is 59 characters and fits.
    char text[96];
    std::snprintf(text, sizeof text, "midi-fnv1a64 %016llx\nmp3-fnv1a64 %016llx\n",
                  static_cast<unsigned long long>(Fnv1a64(midi)),
                  static_cast<unsigned long long>(Fnv1a64(mp3)));
    return text;
}

}  // namespace songmaker
