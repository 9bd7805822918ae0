#pragma once
// Writes a Composition as a Standard MIDI File, format 1: a conductor track (name, metre, tempo,
// section markers) and one track per part with its program, volume, pan and reverb send.
#include <cstdint>
#include <string>
#include <vector>

#include "midi/Composition.h"

namespace songmaker {

std::vector<std::uint8_t> WriteMidi(const Composition& song);

}  // namespace songmaker
