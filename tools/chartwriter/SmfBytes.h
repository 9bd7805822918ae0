// Small helpers for building Standard MIDI File bytes: big-endian integers, variable-length
// quantities and chunk framing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace chartwriter {

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes);
// A variable-length quantity: 7 bits a byte, high bit set on all but the last; at most 4 bytes.
void AppendVarLen(std::vector<std::uint8_t>& out, std::uint32_t value);
// Appends a chunk ("MThd", "MTrk") with its 32-bit length.
void AppendChunk(std::vector<std::uint8_t>& out, std::string_view id, const std::vector<std::uint8_t>& body);

}  // namespace chartwriter
