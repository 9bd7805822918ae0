/*
 * Decodes numbers, strings and characters from a byte span by moving one shared position forward.
 * Fixed-size reads and block reads call Need before touching the bytes, so a read that would
 * overrun throws with the position still at its start. Signed and floating-point reads reuse the
 * unsigned ones and reinterpret their bits.
 */
#include "meta/nrbf/ByteReader.h"

#include <bit>
#include <cstring>

#include "meta/nrbf/FormatError.h"

namespace nrbf {

void ByteReader::Need(std::size_t n) const {
    // Comparing with what remains, rather than adding n to the position, cannot overflow however
    // large n is.
    if (n > Remaining()) throw FormatError("stream ends early at byte " + std::to_string(pos_));
}

std::uint8_t ByteReader::U8() {
    Need(1);
    return bytes_[pos_++];
}

std::uint16_t ByteReader::U16() {
    Need(2);
    std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t ByteReader::U32() {
    Need(4);
    std::uint32_t v = 0;
    // Goes from the last byte to the first, so the first ends up lowest: 2C 01 00 00 gives
    // 0x0000012C, which is 300.
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[pos_ + i];
    pos_ += 4;
    return v;
}

std::uint64_t ByteReader::U64() {
    Need(8);
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | bytes_[pos_ + i];
    pos_ += 8;
    return v;
}

float ByteReader::F32() { return std::bit_cast<float>(U32()); }
double ByteReader::F64() { return std::bit_cast<double>(U64()); }

std::int32_t ByteReader::Count(const char* what) {
    std::int32_t n = I32();
    if (n < 0) throw FormatError(std::string("negative ") + what);
    return n;
}

std::string ByteReader::LengthPrefixedString() { return std::string(LengthPrefixedStringView()); }

// The view points into the caller's bytes and is valid only while they are. The low seven bits of
// each length byte count, lowest group first, and the high bit means another follows: AC 02 is 44
// + (2 << 7) = 300.
std::string_view ByteReader::LengthPrefixedStringView() {
    std::uint32_t length = 0;
    for (int i = 0;; ++i) {
        if (i == 5) throw FormatError("string length prefix longer than 5 bytes");
        std::uint8_t b = U8();
        // The fifth byte supplies bits 28 and up, so above 7 it would pass 31 bits or ask for a
        // sixth byte.
        if (i == 4 && b > 0x07) throw FormatError("string length exceeds 2^31 - 1");
        length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) break;
    }
    Need(length);
    std::string_view s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return s;
}

std::string ByteReader::Utf8Char() {
    std::uint8_t lead = U8();
    std::size_t extra = lead < 0x80             ? 0
                        : (lead & 0xE0) == 0xC0 ? 1
                        : (lead & 0xF0) == 0xE0 ? 2
                        : (lead & 0xF8) == 0xF0 ? 3
                                                : 4;
    // 4 marks a byte that cannot start a character, such as 0x80.
    if (extra == 4) throw FormatError("invalid UTF-8 lead byte in a character");
    Need(extra);
    std::string s(1, static_cast<char>(lead));
    s.append(reinterpret_cast<const char*>(bytes_.data() + pos_), extra);
    pos_ += extra;
    return s;
}

void ByteReader::Skip(std::size_t n) {
    Need(n);
    pos_ += n;
}

}  // namespace nrbf
