/*
 * Builds the stream's bytes by appending to one buffer, with shifts fixing the byte order whatever
 * the machine's own.
 */
#include "meta/nrbf/ByteWriter.h"

#include <stdexcept>

namespace nrbf {

void ByteWriter::I32(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                               static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    bytes_.insert(bytes_.end(), b, b + 4);
}

void ByteWriter::LengthPrefixedString(std::string_view s) {
    if (s.size() > 0x7FFFFFFFu) throw std::length_error("string too long for the stream");
    auto n = static_cast<std::uint32_t>(s.size());
    // The body runs at least once, so an empty string still writes its length byte 0. A length of
    // 300 writes AC, then 02.
    do {
        std::uint8_t b = n & 0x7F;
        n >>= 7;
        if (n != 0) b |= 0x80;
        bytes_.push_back(b);
    } while (n != 0);
    bytes_.insert(bytes_.end(), s.begin(), s.end());
}

}  // namespace nrbf
