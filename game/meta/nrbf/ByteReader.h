#pragma once
// Bounds-checked little-endian reads over a byte span; every overrun throws FormatError.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nrbf {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return bytes_.size() - pos_; }

    std::uint8_t U8();
    std::int8_t I8() { return static_cast<std::int8_t>(U8()); }
    std::uint16_t U16();
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::uint32_t U32();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::uint64_t U64();
    std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
    float F32();
    double F64();

    // A count that must not be negative (array lengths, member counts).
    std::int32_t Count(const char* what);

    // A length-prefixed string: 7-bit variable-length byte count (at most 5 bytes), then UTF-8.
    std::string LengthPrefixedString();
    // The same as a view into the bytes read.
    std::string_view LengthPrefixedStringView();

    // One UTF-8 encoded character (the stream's Char), returned as its code unit bytes.
    std::string Utf8Char();

    void Skip(std::size_t n);

private:
    void Need(std::size_t n) const;

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace nrbf
