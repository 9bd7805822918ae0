/*
 * Turns tempo changes and notes into the bytes of a Standard MIDI File and can put them on disk.
 * Each track is first gathered as events at absolute ticks, in whatever order the input has;
 * EncodeTrack then sorts them and writes the gaps between them as delta times. WriteChart frames
 * the header, the tempo track and the tab tracks as chunks, and WriteChartFile saves that result.
 * Nothing is kept between calls.
 */
#include "ChartWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "SmfBytes.h"

namespace chartwriter {
namespace {

// `bytes` is a complete event without its delta time, which is known only after sorting.
struct TimedEvent {
    std::uint32_t tick;
    int order;  // at the same tick: note-offs before note-ons, so touching notes stay apart
    std::vector<std::uint8_t> bytes;
};

// Delta ticks are limited to 28 bits by the format; ticks beyond are clamped.
constexpr std::uint32_t kMaxTick = 0x0FFFFFFF;

// The negated comparison also catches NaN. The clamp comes before the cast because converting a
// double that doesn't fit is undefined; 120 BPM gives 500000.
std::uint32_t MicrosPerQuarter(double bpm) {
    if (!(bpm > 0.0) || !std::isfinite(bpm)) bpm = 120.0;
    const double micros = std::round(60'000'000.0 / bpm);
    return static_cast<std::uint32_t>(std::clamp(micros, 1.0, 16'777'215.0));
}

// A data byte with its top bit set would be read as a status byte.
std::uint8_t Clamp7(std::uint8_t v) { return v > 127 ? 127 : v; }

std::vector<std::uint8_t> EncodeTrack(std::vector<TimedEvent> events, std::string_view name) {
    std::vector<std::uint8_t> body;
    if (!name.empty()) {
        body.push_back(0x00);
        body.push_back(0xFF);
        body.push_back(0x03);
        AppendVarLen(body, static_cast<std::uint32_t>(name.size()));
        body.insert(body.end(), name.begin(), name.end());
    }
    // Stable, so of two tempo changes at one tick the later in the input is written last and wins.
    std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::uint32_t last = 0;
    for (const TimedEvent& e : events) {
        // Sorting keeps this subtraction from wrapping: ticks 0, 480, 480 become deltas 0, 480, 0.
        AppendVarLen(body, e.tick - last);
        last = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});  // end of track
    return body;
}

std::vector<std::uint8_t> ConductorTrack(const std::vector<TempoChange>& tempoMap) {
    std::vector<TimedEvent> events;
    for (const TempoChange& t : tempoMap) {
        const std::uint32_t us = MicrosPerQuarter(t.bpm);
        // The tempo goes high byte first: 500000 is 07 A1 20.
        events.push_back({std::min(t.tick, kMaxTick),
                          0,
                          {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(us >> 16),
                           static_cast<std::uint8_t>(us >> 8), static_cast<std::uint8_t>(us)}});
    }
    // 4/4, 24 clocks a click, 8 thirty-seconds a quarter: informative only.
    events.push_back({0, -1, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}});
    return EncodeTrack(std::move(events), "Conductor");
}

std::vector<std::uint8_t> TabTrack(const WriterTab& tab) {
    std::vector<TimedEvent> events;
    events.reserve(tab.notes.size() * 2);
    for (const WriterNote& n : tab.notes) {
        const std::uint8_t status = static_cast<std::uint8_t>(n.channel & 0x0F);
        const std::uint8_t key = Clamp7(n.noteNumber);
        const std::uint8_t vel = std::max<std::uint8_t>(1, Clamp7(n.velocity));
        const std::uint32_t on = std::min(n.tick, kMaxTick);
        // Added in 64 bits, so a huge duration is clamped to kMaxTick instead of wrapping round to
        // an early tick.
        const std::uint32_t off = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t{on} + n.durationTicks, kMaxTick));
        events.push_back({on, 1, {static_cast<std::uint8_t>(0x90 | status), key, vel}});
        events.push_back({off, 0, {static_cast<std::uint8_t>(0x80 | status), key, 0x40}});
    }
    return EncodeTrack(std::move(events), tab.name);
}

}  // namespace

std::vector<std::uint8_t> WriteChart(std::uint16_t ticksPerQuarter, const std::vector<TempoChange>& tempoMap,
                                     const std::vector<WriterTab>& tabs) {
    // Bit 15 set would mean SMPTE timing; a zero division is meaningless. Keep it a sane PPQ.
    std::uint16_t division = static_cast<std::uint16_t>(ticksPerQuarter & 0x7FFF);
    // Tested after the mask, so 0x8000 also becomes 480.
    if (division == 0) division = 480;

    std::vector<std::uint8_t> header;
    AppendBigEndian(header, 1, 2);  // format 1: simultaneous tracks
    // The count includes the tempo track: three tabs give 4.
    AppendBigEndian(header, static_cast<std::uint32_t>(1 + tabs.size()), 2);
    AppendBigEndian(header, division, 2);

    std::vector<std::uint8_t> out;
    AppendChunk(out, "MThd", header);
    AppendChunk(out, "MTrk", ConductorTrack(tempoMap));
    for (const WriterTab& tab : tabs) AppendChunk(out, "MTrk", TabTrack(tab));
    return out;
}

// The temporary file sits beside the target, so the rename stays within one folder.
bool WriteChartFile(const std::string& path, std::uint16_t ticksPerQuarter,
                    const std::vector<TempoChange>& tempoMap, const std::vector<WriterTab>& tabs,
                    std::string& error) {
    namespace fs = std::filesystem;
    const std::vector<std::uint8_t> bytes = WriteChart(ticksPerQuarter, tempoMap, tabs);
    const fs::path target(path);
    fs::path temp = target;
    temp += ".tmp";
    {
        // The enclosing block closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot open " + temp.string() + " for writing";
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so a full disk shows in the check below.
        out.flush();
        if (!out) {
            error = "cannot write " + temp.string();
            std::error_code ignored;
            fs::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    // An existing target is replaced only here, once the new bytes are written.
    fs::rename(temp, target, ec);
    if (ec) {
        error = "cannot rename " + temp.string() + " to " + target.string() + ": " + ec.message();
        // This overwrites `ec`, so the message has to be built first.
        fs::remove(temp, ec);
        return false;
    }
    error.clear();
    return true;
}

}  // namespace chartwriter
