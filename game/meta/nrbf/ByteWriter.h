#pragma once
// Little-endian appends to a growing byte buffer, in the stream's own encodings.
#include <cstdint>
#include <string_view>
#include <vector>

namespace nrbf {

class ByteWriter {
public:
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void I32(std::int32_t v);
    // Length-prefixed string: 7-bit variable-length byte count, then the UTF-8 bytes.
    void LengthPrefixedString(std::string_view s);

    std::vector<std::uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace nrbf
