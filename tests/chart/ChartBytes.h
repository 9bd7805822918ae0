// Builds small Standard MIDI Files byte by byte, for cases the chart writer would never produce.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "chartwriter/SmfBytes.h"

namespace charttest {

using Bytes = std::vector<std::uint8_t>;

// The track count is written as given and not compared with the tracks that follow, so a test can
// declare 3 and supply 1.
inline Bytes Header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
    Bytes body;
    chartwriter::AppendBigEndian(body, format, 2);
    chartwriter::AppendBigEndian(body, tracks, 2);
    chartwriter::AppendBigEndian(body, division, 2);
    Bytes out;
    chartwriter::AppendChunk(out, "MThd", body);
    return out;
}

// No end-of-track event is added; a test that wants one passes End() last.
inline Bytes Track(std::initializer_list<Bytes> events) {
    Bytes body;
    for (const Bytes& e : events) body.insert(body.end(), e.begin(), e.end());
    Bytes out;
    chartwriter::AppendChunk(out, "MTrk", body);
    return out;
}

inline Bytes Name(const char* text) {
    const std::string_view view(text);
    // The length goes into one byte, and a variable-length number holds at most 127 in one, so
    // longer names do not fit.
    Bytes e = {0x00, 0xFF, 0x03, static_cast<std::uint8_t>(view.size())};
    for (const char* c = text; *c; ++c) e.push_back(static_cast<std::uint8_t>(*c));
    return e;
}

inline Bytes Tempo(std::uint32_t delta, std::uint32_t micros) {
    Bytes e;
    chartwriter::AppendVarLen(e, delta);
    // Microseconds per quarter note go in as three bytes, high byte first: 600000, which is 100
    // BPM, becomes 09 27 C0.
    e.insert(e.end(), {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(micros >> 16),
                       static_cast<std::uint8_t>(micros >> 8), static_cast<std::uint8_t>(micros)});
    return e;
}

// Bytes go in unchecked, so leaving out the status byte, as in Event(5, {60, 0}), makes a
// running-status event.
inline Bytes Event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
    Bytes e;
    chartwriter::AppendVarLen(e, delta);
    e.insert(e.end(), bytes);
    return e;
}

inline Bytes End() { return {0x00, 0xFF, 0x2F, 0x00}; }

inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace charttest
