#include "StreamSniff.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace engine::audio {
namespace {

bool At(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view text) {
    return bytes.size() >= offset + text.size() &&
           std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Size of the ID3v2 tag at `offset` (header, body and footer), or 0 when there is none.
std::size_t Id3v2At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (!At(bytes, offset, "ID3") || bytes.size() < offset + 10) return 0;
    const std::uint8_t* p = bytes.data() + offset;
    if (p[3] == 0xFF || p[4] == 0xFF) return 0;
    for (int i = 6; i < 10; ++i)
        if (p[i] & 0x80) return 0;  // sizes are "synchsafe": seven bits a byte
    const std::size_t body = static_cast<std::size_t>(p[6]) << 21 | static_cast<std::size_t>(p[7]) << 14 |
                             static_cast<std::size_t>(p[8]) << 7 | p[9];
    const std::size_t footer = (p[5] & 0x10) ? 10 : 0;
    return std::min(bytes.size() - offset, 10 + body + footer);
}

std::size_t LeadingId3v2(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    while (std::size_t n = Id3v2At(bytes, at)) at += n;
    return at;
}

}  // namespace

std::string_view ForeignContainer(std::span<const std::uint8_t> bytes) {
    // Some tools put an ID3v2 tag in front of any file; the signature is after it.
    const std::span<const std::uint8_t> b = bytes.subspan(LeadingId3v2(bytes));
    if (At(b, 0, "RIFF") || At(b, 0, "RIFX") || At(b, 0, "RF64") || At(b, 0, "BW64"))
        return At(b, 8, "WAVE") ? "a WAV file" : "a RIFF file (not audio)";
    if (At(b, 0, "FORM") && (At(b, 8, "AIFF") || At(b, 8, "AIFC"))) return "an AIFF file";
    if (At(b, 0, "OggS")) return "an Ogg file";
    if (At(b, 0, "fLaC")) return "a FLAC file";
    if (At(b, 4, "ftyp")) return "an MP4 or M4A file";
    if (At(b, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11")) return "a WMA file";
    if (At(b, 0, "\x1A\x45\xDF\xA3")) return "a Matroska or WebM file";
    if (At(b, 0, "caff")) return "a CAF file";
    if (At(b, 0, "wvpk")) return "a WavPack file";
    if (At(b, 0, "#!AMR")) return "an AMR file";
    if (At(b, 0, ".snd")) return "an AU file";
    if (At(b, 0, "MThd")) return "a MIDI file";
    return {};
}

TagExtent FindTags(std::span<const std::uint8_t> bytes) {
    TagExtent t;
    t.leading = LeadingId3v2(bytes);
    std::size_t end = bytes.size();
    if (end - t.leading >= 128 && At(bytes, end - 128, "TAG")) end -= 128;
    // An APEv2 tag ends in a 32-byte footer; its size counts the items and the footer, and a
    // header of 32 bytes more when flag bit 31 says there is one.
    if (end - t.leading >= 32 && At(bytes, end - 32, "APETAGEX")) {
        const std::uint8_t* footer = bytes.data() + end - 32;
        std::size_t size = Le32(footer + 12);
        if (Le32(footer + 20) & 0x80000000u) size += 32;
        end -= std::min(end - t.leading, std::max<std::size_t>(size, 32));
    }
    t.trailing = bytes.size() - end;
    return t;
}

}  // namespace engine::audio
