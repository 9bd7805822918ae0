// Bounds-checked big-endian reading over untrusted bytes. Every read says whether the bytes were
// there; nothing is read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Lumetra::ContentReader {

enum class VarLenStatus { Ok, CutShort, TooLong };

class ByteReader {
public:
    ByteReader(std::span<const std::uint8_t> data, std::size_t begin, std::size_t end)
        : data_(data), pos_(begin), end_(end) {}

    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return end_ - pos_; }
    bool AtEnd() const { return pos_ >= end_; }

    bool Peek(std::uint8_t& out) const {
        if (AtEnd()) return false;
        out = data_[pos_];
        return true;
    }
    bool Byte(std::uint8_t& out) {
        if (!Peek(out)) return false;
        ++pos_;
        return true;
    }
    bool BigEndian(int bytes, std::uint32_t& out) {
        if (Remaining() < static_cast<std::size_t>(bytes)) return false;
        out = 0;
        for (int i = 0; i < bytes; ++i) out = (out << 8) | data_[pos_++];
        return true;
    }
    // A variable-length quantity: at most 4 bytes, 7 bits each, the last with its high bit clear.
    VarLenStatus VarLen(std::uint32_t& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!Byte(b)) return VarLenStatus::CutShort;
            out = (out << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return VarLenStatus::Ok;
        }
        return VarLenStatus::TooLong;
    }
    bool Bytes(std::size_t count, std::span<const std::uint8_t>& out) {
        if (Remaining() < count) return false;
        out = data_.subspan(pos_, count);
        pos_ += count;
        return true;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_;
    std::size_t end_;
};

}  // namespace Lumetra::ContentReader
