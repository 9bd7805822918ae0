/*
 * Builds the whole file as bytes in memory. Each track is first gathered as events at absolute
 * ticks, in whatever order is convenient; Chunk then sorts them, turns the ticks into the gaps
 * MIDI stores and adds the length header. WriteMidi puts the file header in front, then the
 * conductor track, then the parts.
 */
#include "midi/MidiFileWriter.h"

#include <algorithm>
#include <cmath>

namespace songmaker {
namespace {

struct Event {
    std::uint32_t tick;
    int order;  // at one tick: meta and controllers first, then note-offs, then note-ons
    std::vector<std::uint8_t> bytes;
};

// Seven bits per byte, high group first, with the top bit set on each byte but the last. The
// groups come out low first, so they are buffered and emitted backwards: 480 gives 0x60, then
// 0x83, and is written as 83 60. Five bytes hold any 32-bit value.
void PutVarLen(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t buffer[5];
    int count = 0;
    buffer[count++] = value & 0x7F;
    while ((value >>= 7) != 0) buffer[count++] = 0x80 | (value & 0x7F);
    while (count > 0) out.push_back(buffer[--count]);
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Event Meta(std::uint32_t tick, std::uint8_t type, const std::vector<std::uint8_t>& data) {
    Event e{tick, 0, {0xFF, type}};
    PutVarLen(e.bytes, static_cast<std::uint32_t>(data.size()));
    e.bytes.insert(e.bytes.end(), data.begin(), data.end());
    return e;
}

Event Text(std::uint32_t tick, std::uint8_t type, const std::string& text) {
    return Meta(tick, type, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> Chunk(std::vector<Event> events, std::uint32_t endTick) {
    // Stable, so events equal in tick and order keep the order in which they were added.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<std::uint8_t> body;
    std::uint32_t now = 0;
    for (const Event& e : events) {
        PutVarLen(body, e.tick - now);
        now = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    // Notes may ring past endTick; the track then ends at its last event instead of wrapping the
    // unsigned subtraction.
    PutVarLen(body, endTick > now ? endTick - now : 0);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> chunk{'M', 'T', 'r', 'k'};
    PutBigEndian(chunk, static_cast<std::uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

std::vector<std::uint8_t> ConductorTrack(const Composition& song) {
    std::vector<Event> events;
    events.push_back(Text(0, 0x03, song.title));
    // The metre's denominator is stored as a power of two, so 2 means quarter notes.
    events.push_back(Meta(0, 0x58, {static_cast<std::uint8_t>(song.beatsPerBar), 2, 24, 8}));
    for (const TempoPoint& t : song.tempoMap) {
        // Tempo is stored as microseconds per quarter in three bytes: 140 BPM gives 428571, or 06
        // 8A 1B.
        const auto micros = static_cast<std::uint32_t>(std::lround(60000000.0 / t.bpm));
        std::vector<std::uint8_t> data;
        PutBigEndian(data, micros, 3);
        events.push_back(Meta(t.tick, 0x51, data));
    }
    for (const SectionSpan& s : song.sections) events.push_back(Text(s.startTick, 0x06, SectionName(s.kind)));
    return Chunk(std::move(events), song.endTick);
}

std::vector<std::uint8_t> PartTrack(const Part& part, std::uint32_t endTick) {
    const std::uint8_t ch = part.channel & 0x0F;
    std::vector<Event> events;
    events.push_back(Text(0, 0x03, part.name));
    events.push_back({0, 0, {static_cast<std::uint8_t>(0xC0 | ch), part.program}});
    events.push_back({0, 0, {static_cast<std::uint8_t>(0xB0 | ch), 7, part.volume}});
    events.push_back({0, 0, {static_cast<std::uint8_t>(0xB0 | ch), 10, part.pan}});
    events.push_back({0, 0, {static_cast<std::uint8_t>(0xB0 | ch), 91, part.reverb}});
    for (const MidiNote& n : part.notes) {
        // A note-on with velocity 0 counts as a note-off, and MIDI data bytes end at 127.
        const std::uint8_t velocity = std::clamp<std::uint8_t>(n.velocity, 1, 127);
        events.push_back({n.tick, 2, {static_cast<std::uint8_t>(0x90 | ch), n.note, velocity}});
        // At least one tick long: a note-off at its own note-on's tick would sort before it and
        // leave the note sounding. The same ordering lets a repeated pitch end before it starts
        // again.
        events.push_back({n.tick + std::max<std::uint32_t>(n.duration, 1),
                          1,
                          {static_cast<std::uint8_t>(0x80 | ch), n.note, 0}});
    }
    return Chunk(std::move(events), endTick);
}

}  // namespace

std::vector<std::uint8_t> WriteMidi(const Composition& song) {
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    // The extra track is the conductor.
    PutBigEndian(out, static_cast<std::uint32_t>(song.parts.size() + 1), 2);
    PutBigEndian(out, song.ticksPerQuarter, 2);
    const auto conductor = ConductorTrack(song);
    out.insert(out.end(), conductor.begin(), conductor.end());
    for (const Part& part : song.parts) {
        const auto track = PartTrack(part, song.endTick);
        out.insert(out.end(), track.begin(), track.end());
    }
    return out;
}

}  // namespace songmaker
