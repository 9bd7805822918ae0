// Parses Standard MIDI File bytes into a MidiFile. Input is untrusted: every length is checked
// against the bytes that are there, and a malformed file yields an error text, never a crash.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "chart/MidiFile.h"

namespace Lumetra::ContentReader {

struct MidiParseResult {
    std::optional<MidiFile> file;  // set on success
    std::string error;             // set on failure, one sentence
};

// Event times are left in ticks (sampleTime stays 0); see TempoMap for seconds.
MidiParseResult ParseMidi(std::span<const std::uint8_t> data);

}  // namespace Lumetra::ContentReader
