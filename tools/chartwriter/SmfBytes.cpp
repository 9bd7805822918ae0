/*
 * Byte-level encoders that append to the caller's vector and leave what it already holds
 * untouched.
 */
#include "SmfBytes.h"

namespace chartwriter {

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

// Groups are collected lowest first and written in reverse: 480 splits into 0x60 and 3, giving 83
// 60. The do-while makes 0 still produce one byte.
void AppendVarLen(std::vector<std::uint8_t>& out, std::uint32_t value) {
    value &= 0x0FFFFFFF;  // four 7-bit groups is all the format allows
    std::uint8_t groups[4];
    int count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 4);
    for (int i = count - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(groups[i] | (i > 0 ? 0x80 : 0x00)));
}

void AppendChunk(std::vector<std::uint8_t>& out, std::string_view id, const std::vector<std::uint8_t>& body) {
    out.insert(out.end(), id.begin(), id.end());
    AppendBigEndian(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace chartwriter
