/*
 * Generates test songs as lists of notes on a beat grid and gives two views of them: the bytes of
 * a MIDI file, and the times at which notes start. The song functions fill a Song, partly through
 * AddDrumBar, with a seeded generator choosing velocities and variations. Midi turns beats into
 * ticks, while Seconds turns them into time through the tempo changes, and OnsetTimes and
 * LengthSeconds rest on it. Both views read the same notes and tempo list, which is why the onset
 * times can serve as truth for the rendered audio.
 */
#include "Song.h"

#include <algorithm>
#include <cmath>

#include "SongParts.h"
#include "chartwriter/SmfBytes.h"

namespace onsetcorpus {
namespace {

constexpr int kPpq = 480;

// Among events on one tick, order decides: tempo 0, program 1, controls and note-offs 2, note-ons
// 3.
struct Event {
    std::uint32_t tick;
    int order;
    std::vector<std::uint8_t> bytes;
};

}  // namespace

// Appends one 4/4 bar, with bar counted from 0. The generator is shared with the bars that follow,
// so adding, dropping or reordering a draw can change the rest of the song for the same seed.
void AddDrumBar(Song& song, Lcg& rng, double bar, bool fill, bool sparse) {
    const double b = bar * 4;
    // Kick on 1 and 3, sometimes on the "and" of 2; snare on 2 and 4; hats on the eighths.
    song.notes.push_back({b + 0, 0.25, kDrums, kKick, static_cast<std::uint8_t>(rng.Range(105, 120))});
    song.notes.push_back({b + 2, 0.25, kDrums, kKick, static_cast<std::uint8_t>(rng.Range(100, 115))});
    if (rng.Chance(40))
        song.notes.push_back({b + 1.5, 0.25, kDrums, kKick, static_cast<std::uint8_t>(rng.Range(85, 100))});
    song.notes.push_back({b + 1, 0.25, kDrums, kSnare, static_cast<std::uint8_t>(rng.Range(100, 120))});
    // In a fill bar the last beat belongs to the toms, so the snare here and the two hats from e =
    // 6 on are left out.
    if (!fill)
        song.notes.push_back({b + 3, 0.25, kDrums, kSnare, static_cast<std::uint8_t>(rng.Range(100, 120))});
    for (int e = 0; e < 8; ++e) {
        if (sparse && e % 2 == 1 && !rng.Chance(30)) continue;
        if (fill && e >= 6) continue;
        const std::uint8_t key = (e == 7 && rng.Chance(30)) ? kOpenHat : kClosedHat;
        // Off-beat eighths (odd e) are softer, 75 to 95 against 90 to 110 on the beat.
        song.notes.push_back({b + e * 0.5, 0.25, kDrums, key,
                              static_cast<std::uint8_t>(rng.Range(e % 2 ? 75 : 90, e % 2 ? 95 : 110))});
    }
    if (fill) {  // sixteenth-note tom run into the next bar
        for (int s = 0; s < 4; ++s)
            song.notes.push_back({b + 3 + s * 0.25, 0.25, kDrums, s < 2 ? kHighTom : kLowTom,
                                  static_cast<std::uint8_t>(rng.Range(95, 120))});
    }
}

std::vector<std::uint8_t> Song::Midi() const {
    std::vector<Event> events;
    auto tempoEvent = [](double beat, double value) {
        // Microseconds per quarter note, stored in three bytes with the highest first: 120 bpm
        // gives 500000, or 07 A1 20.
        const auto micros = static_cast<std::uint32_t>(std::lround(60e6 / value));
        return Event{static_cast<std::uint32_t>(std::lround(beat * kPpq)),
                     0,
                     {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(micros >> 16),
                      static_cast<std::uint8_t>(micros >> 8), static_cast<std::uint8_t>(micros)}};
    };
    events.push_back(tempoEvent(0, bpm));
    for (auto [beat, value] : tempoChanges) events.push_back(tempoEvent(beat, value));
    for (auto [channel, program] : programs)
        events.push_back({0, 1, {static_cast<std::uint8_t>(0xC0 | channel), program}});
    for (const SongControl& c : controls)
        events.push_back({static_cast<std::uint32_t>(std::lround(c.beat * kPpq)), 2, c.bytes});
    for (const SongNote& n : notes) {
        const auto on = static_cast<std::uint32_t>(std::lround(n.beat * kPpq));
        const auto off = static_cast<std::uint32_t>(std::lround((n.beat + n.length) * kPpq));
        events.push_back({on, 3, {static_cast<std::uint8_t>(0x90 | n.channel), n.key, n.velocity}});
        // Note-offs sort before note-ons of the same tick. Were it the other way round, a key
        // repeated without a gap would be cut off as soon as it started.
        events.push_back({off, 2, {static_cast<std::uint8_t>(0x80 | n.channel), n.key, 0}});
    }
    // The stable sort keeps insertion order for equal tick and order, so controls of one beat stay
    // in the sequence they were added.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<std::uint8_t> track;
    std::uint32_t last = 0;
    for (const Event& e : events) {
        // A track stores the distance from the previous event, not the absolute tick. The events
        // must be sorted by now, or this unsigned difference would wrap.
        chartwriter::AppendVarLen(track, e.tick - last);
        last = e.tick;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> header;
    // Format 0, one track, then the ticks per quarter note.
    chartwriter::AppendBigEndian(header, 0, 2);
    chartwriter::AppendBigEndian(header, 1, 2);
    chartwriter::AppendBigEndian(header, kPpq, 2);
    std::vector<std::uint8_t> out;
    chartwriter::AppendChunk(out, "MThd", header);
    chartwriter::AppendChunk(out, "MTrk", track);
    return out;
}

// For 120 bpm with a change to 60 at beat 8, beat 10 comes to 8 * 60 / 120 + 2 * 60 / 60 = 6
// seconds.
double Song::Seconds(double beat) const {
    // Tempo changes in beat order; the time of a beat sums each section's share.
    std::vector<std::pair<double, double>> map = {{0.0, bpm}};
    for (const auto& change : tempoChanges) map.push_back(change);
    std::sort(map.begin(), map.end());
    double seconds = 0.0;
    for (std::size_t i = 0; i < map.size(); ++i) {
        const double end = i + 1 < map.size() ? std::min(beat, map[i + 1].first) : beat;
        // Sections ascend, so once one starts at or after the beat, the later ones have no time to
        // add.
        if (end <= map[i].first) break;
        seconds += (end - map[i].first) * 60.0 / map[i].second;
    }
    return seconds;
}

double Song::MainBpm() const {
    // The tempo held for the most seconds up to the last note's end.
    double end = 0;
    for (const SongNote& n : notes) end = std::max(end, n.beat + n.length);
    std::vector<std::pair<double, double>> map = {{0.0, bpm}};
    for (const auto& change : tempoChanges) map.push_back(change);
    std::sort(map.begin(), map.end());
    std::vector<std::pair<double, double>> held;  // tempo, seconds
    for (std::size_t i = 0; i < map.size(); ++i) {
        const double to = i + 1 < map.size() ? std::min(map[i + 1].first, end) : end;
        // A change placed after the last note's end would give a negative span, which counts as 0.
        const double seconds = std::max(0.0, to - map[i].first) * 60.0 / map[i].second;
        // Sections with the same tempo are added together: 120 bpm held for 10 and later 5 seconds
        // beats 90 bpm held for 12.
        auto it =
            std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == map[i].second; });
        if (it == held.end())
            held.emplace_back(map[i].second, seconds);
        else
            it->second += seconds;
    }
    // The list holds at least the starting tempo, so the result can be dereferenced; on a tie the
    // tempo listed first wins.
    return std::max_element(held.begin(), held.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

std::vector<double> Song::OnsetTimes() const {
    std::vector<double> times;
    for (const SongNote& n : notes) times.push_back(Seconds(n.beat));
    std::sort(times.begin(), times.end());
    // Notes of a chord, or a pad and a kick on the same beat, start together and count as one
    // onset. The small margin absorbs rounding in the sums.
    times.erase(std::unique(times.begin(), times.end(), [](double a, double b) { return b - a < 1e-4; }),
                times.end());
    return times;
}

double Song::LengthSeconds() const {
    double end = 0;
    for (const SongNote& n : notes) end = std::max(end, Seconds(n.beat + n.length));
    return end;
}

// The channel shares a byte with the message type, so it must be 0 to 15; number and value are
// 7-bit, 0 to 127.
void Song::Control(double beat, std::uint8_t channel, std::uint8_t number, std::uint8_t value) {
    controls.push_back({beat, {static_cast<std::uint8_t>(0xB0 | channel), number, value}});
}

void Song::PitchBend(double beat, std::uint8_t channel, double semitones) {
    // The default bend range is two semitones either way.
    const int value = std::clamp(8192 + static_cast<int>(std::lround(semitones / 2.0 * 8192)), 0, 16383);
    controls.push_back({beat,
                        {static_cast<std::uint8_t>(0xE0 | channel), static_cast<std::uint8_t>(value & 0x7F),
                         static_cast<std::uint8_t>(value >> 7)}});
}

Song PercussiveSong(double seconds, std::uint32_t seed) {
    Lcg rng(seed);
    Song song{"percussive", 120.0, {}, {}, {}, {}};
    // A bar lasts 240 / bpm seconds, so 30 seconds at 120 bpm make 15 bars. Fractions are dropped,
    // and very short requests still get two bars.
    const int bars = std::max(2, static_cast<int>(seconds * song.bpm / 240.0));
    for (int bar = 0; bar < bars; ++bar) {
        AddDrumBar(song, rng, bar, bar % 4 == 3, false);
        if (bar % 8 == 0) song.notes.push_back({bar * 4.0, 1.0, kDrums, kCrash, 110});
    }
    return song;
}

Song PluckedSong(double seconds, std::uint32_t seed) {
    Lcg rng(seed);
    Song song{"plucked", 100.0, {{0, 24}, {1, 33}}, {}, {}, {}};  // nylon guitar, fingered bass
    const int bars = std::max(2, static_cast<int>(seconds * song.bpm / 240.0));
    // I–vi–IV–V in C, arpeggiated in eighths with a sixteenth pickup now and then.
    const int roots[4] = {48, 45, 41, 43};
    // Semitones above the root: a 3 in second place makes the chord minor, and the 10 ending the
    // last one adds a minor seventh.
    const int shapes[4][4] = {{0, 4, 7, 12}, {0, 3, 7, 12}, {0, 4, 7, 12}, {0, 4, 7, 10}};
    for (int bar = 0; bar < bars; ++bar) {
        const int chord = bar % 4;
        const double b = bar * 4.0;
        song.notes.push_back({b, 1.8, 1, static_cast<std::uint8_t>(roots[chord] - 12), 100});
        song.notes.push_back({b + 2, 1.8, 1, static_cast<std::uint8_t>(roots[chord] - 12), 92});
        for (int e = 0; e < 8; ++e) {
            // Steps of 3 modulo 4 walk the chord downwards from its top after the first note: bar
            // 0 plays degrees 0, 12, 7, 4 and repeats. Adding bar shifts the starting point.
            const int degree = shapes[chord][(e * 3 + bar) % 4];
            const auto key =
                static_cast<std::uint8_t>(roots[chord] + 12 + degree + (e >= 4 ? 12 : 0) * (e % 2));
            const auto vel = static_cast<std::uint8_t>(rng.Range(e % 2 ? 80 : 95, e % 2 ? 100 : 115));
            // The pickup replaces the last eighth with two sixteenths, the second two semitones
            // higher and slightly softer.
            if (e == 7 && rng.Chance(50)) {
                song.notes.push_back({b + 3.5, 0.25, 0, key, vel});
                song.notes.push_back({b + 3.75, 0.25, 0, static_cast<std::uint8_t>(key + 2),
                                      static_cast<std::uint8_t>(vel - 5)});
            } else {
                song.notes.push_back({b + e * 0.5, 0.9, 0, key, vel});
            }
        }
    }
    return song;
}

Song PadsUnderPercussionSong(double seconds, std::uint32_t seed) {
    Lcg rng(seed);
    Song song{"pads", 140.0, {{0, 89}, {1, 48}}, {}, {}, {}};  // warm pad, string ensemble
    const int bars = std::max(2, static_cast<int>(seconds * song.bpm / 240.0));
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    for (int bar = 0; bar < bars; ++bar) {
        const double b = bar * 4.0;
        for (int k : chords[bar % 4]) {
            // Pads fill the whole bar, and neighbouring chords share keys (57 and 60 in the first
            // two), so this relies on Midi putting note-offs ahead of note-ons.
            song.notes.push_back({b, 4.0, 0, static_cast<std::uint8_t>(k), 100});
            song.notes.push_back({b, 4.0, 1, static_cast<std::uint8_t>(k - 12), 90});
        }
        AddDrumBar(song, rng, bar, bar % 8 == 7, true);
    }
    return song;
}

}  // namespace onsetcorpus
