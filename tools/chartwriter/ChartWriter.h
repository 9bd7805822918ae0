// Writes level charts: a Standard MIDI File, format 1, with the tempo map in track 0 and one
// named track per difficulty tab. The layout is described in docs/chart-format.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace chartwriter {

struct TempoChange {
    std::uint32_t tick;
    double bpm;
};
struct WriterNote {
    std::uint32_t tick;
    std::uint32_t durationTicks;
    std::uint8_t noteNumber;
    std::uint8_t velocity;
    std::uint8_t channel = 0;
};
struct WriterTab {
    std::string name;
    std::vector<WriterNote> notes;
};  // name = NoteTab name, e.g. "Easy"

// Encodes a whole chart in memory. Tempo changes and notes may come in any order; they are
// written sorted by tick. An empty tempo map writes no tempo event (readers assume 120 BPM).
// Out-of-range values are clamped to what the file can hold: bpm to the 24-bit tempo field,
// note number and velocity to 0..127 (velocity at least 1 so a note is never read as a note-off),
// channel to 0..15.
std::vector<std::uint8_t> WriteChart(std::uint16_t ticksPerQuarter, const std::vector<TempoChange>& tempoMap,
                                     const std::vector<WriterTab>& tabs);

// Writes WriteChart's bytes to `path` through a temporary file renamed into place, so a
// failed write never leaves a half chart behind. On failure returns false and sets `error`.
bool WriteChartFile(const std::string& path, std::uint16_t ticksPerQuarter,
                    const std::vector<TempoChange>& tempoMap, const std::vector<WriterTab>& tabs,
                    std::string& error);

}  // namespace chartwriter
