/*
 * Composes test songs as lists of notes, pitch bends and controller moves, placed in beats from
 * the song's start with four beats to a bar. The seed picks one of four root loops in each song,
 * often the presets too, and starts the Lcg behind the random choices. A song's loop writes it bar
 * by bar, the root coming from the bar number modulo four, and small helpers turn scale steps into
 * keys and add drum hits and vibrato. The random draws form one stream, so adding, dropping or
 * moving a draw changes the notes that follow it, and with them the song's onsets.
 */
#include "StyleSongs.h"

#include <algorithm>
#include <cmath>

#include "SongParts.h"

namespace onsetcorpus {
namespace {

// A four-beat bar lasts 240 / bpm seconds. The count is cut down to whole bars: 40 s at 100 bpm is
// 16.67, so 16 bars. Very short requests still get two bars.
int Bars(double seconds, double bpm) { return std::max(2, static_cast<int>(seconds * bpm / 240.0)); }

// Minor-key roots (semitones above A) for a four-bar loop, chosen by the seed.
const int kProgressions[4][4] = {{0, 8, 3, 10}, {0, 5, 10, 3}, {0, 3, 8, 7}, {0, 10, 8, 7}};
// Semitones of the natural minor scale above its root; Step indexes it by degree modulo seven.
const int kMinorScale[7] = {0, 2, 3, 5, 7, 8, 10};

// The clamp to the MIDI key range comes before the narrowing cast, since a sum below 0 or above
// 255 would otherwise wrap to an unrelated key.
std::uint8_t Key(int base, int semitones) {
    return static_cast<std::uint8_t>(std::clamp(base + semitones, 0, 127));
}

// A melody note of the minor scale near the last one.
int Step(Lcg& rng, int& degree) {
    // The caller keeps `degree` between calls, so the melody walks by at most two scale steps a
    // note and may repeat one. The clamp holds it within 0 to 9 at both ends.
    degree = std::clamp(degree + rng.Range(-2, 2), 0, 9);
    // Degrees from 7 up continue in the next octave: degree 4 gives 7 semitones, degree 9 gives
    // kMinorScale[2] + 12 = 15.
    return kMinorScale[degree % 7] + 12 * (degree / 7);
}

// Vibrato by pitch bend over [from, to) beats: `depth` semitones at `hz`, steps of 1/64 beat.
void Vibrato(Song& song, std::uint8_t channel, double from, double to, double depth, double hz, double bpm) {
    // Beats since `from` times 60 / bpm are seconds, so the rate stays at `hz` at any tempo: at
    // 120 bpm and 5.5 Hz one beat holds 2.75 cycles. The sine starts at zero, so the pitch does
    // not jump on entry.
    for (double b = from; b < to; b += 1.0 / 64)
        song.PitchBend(b, channel, depth * std::sin(2 * M_PI * hz * (b - from) * 60.0 / bpm));
    // A bend acts on the whole channel and stays until changed, so without this reset the next
    // note would start off pitch.
    song.PitchBend(to, channel, 0.0);
}

// The length of 0.2 beats is the same for each hit written through here; callers vary only the
// time, the key and the velocity.
void Drum(Song& song, double beat, std::uint8_t key, std::uint8_t velocity) {
    song.notes.push_back({beat, 0.2, kDrums, key, velocity});
}

}  // namespace

Song DrumAndBassSong(double seconds, std::uint32_t seed, double bpm) {
    Lcg rng(seed);
    // The bass follows seed % 4 and the stab (seed / 4) % 4, so 16 seeds in a row give each
    // pairing once. Seed 6 takes bass 33 and stab 61. The root loop also uses seed % 4 and so
    // changes together with the bass.
    const std::uint8_t basses[4] = {38, 39, 33, 34}, stabs[4] = {90, 61, 50, 81};
    Song song{"dnb" + std::to_string(static_cast<int>(bpm)),
              bpm,
              {{0, basses[seed % 4]}, {1, stabs[(seed / 4) % 4]}},
              {},
              {},
              {}};
    const int* roots = kProgressions[seed % 4];
    for (int bar = 0; bar < Bars(seconds, bpm); ++bar) {
        const double b = bar * 4.0;
        const int root = 28 + roots[bar % 4];
        // Kicks on 1 and the "and" of 3 (two-step), sometimes one more; the bass plays with each.
        std::vector<double> kicks = {0.0, 2.5};
        if (rng.Chance(40)) kicks.push_back(rng.Chance(50) ? 1.75 : 3.25);
        // The extra kick may fall between the first two, and the bass lengths below need each
        // kick's true successor.
        std::sort(kicks.begin(), kicks.end());
        for (std::size_t k = 0; k < kicks.size(); ++k) {
            Drum(song, b + kicks[k], kKick, rng.Velocity(105, 122));
            // A bass note ends 0.1 beats before the next kick, or before the bar line after the
            // last one. Kicks at 0, 1.75 and 2.5 give lengths of 1.65, 0.65 and 1.4.
            const double next = k + 1 < kicks.size() ? kicks[k + 1] : 4.0;
            // Only a bar with three kicks reaches k == 2, where half the time the last bass note
            // goes up a fifth. The other notes make no draw for the key, because the test stops at
            // k.
            song.notes.push_back({b + kicks[k], std::max(0.2, next - kicks[k] - 0.1), 0,
                                  Key(root, k == 2 && rng.Chance(50) ? 7 : 0), rng.Velocity(100, 118)});
        }
        Drum(song, b + 1, kSnare, rng.Velocity(110, 125));
        Drum(song, b + 3, kSnare, rng.Velocity(110, 125));
        if (rng.Chance(35)) Drum(song, b + (rng.Chance(50) ? 2.75 : 3.75), kSnare, rng.Velocity(45, 60));
        for (int s = 0; s < 16; ++s) {  // sixteenth hats, the eighths accented
            // Step 14 is the last eighth of the bar, beat 3.5. The draw is made on that step
            // alone.
            const bool open = s == 14 && rng.Chance(25);
            Drum(song, b + s * 0.25, open ? kOpenHat : kClosedHat,
                 s % 2 ? rng.Velocity(55, 75) : rng.Velocity(80, 100));
        }
        if (bar % 8 == 0) Drum(song, b, kCrash, 110);
        // Stabs fall on even bars, so only the first and third roots of the loop are heard in
        // them, each as a minor triad (0, 3, 7).
        if (bar % 2 == 0)
            for (int k : {0, 3, 7}) song.notes.push_back({b, 1.0, 1, Key(57 + roots[bar % 4], k), 85});
    }
    return song;
}

Song BreakbeatSong(double seconds, std::uint32_t seed, double bpm) {
    Lcg rng(seed);
    // Three basses against four root loops: the pairing repeats only after 12 seeds.
    const std::uint8_t basses[3] = {38, 35, 36};
    Song song{
        "breaks" + std::to_string(static_cast<int>(bpm)), bpm, {{0, basses[seed % 3]}, {1, 89}}, {}, {}, {}};
    const int* roots = kProgressions[(seed + 1) % 4];
    // Kick and snare positions of a few breaks, in beats.
    const std::vector<double> kickSets[3] = {{0, 1.5, 2.5}, {0, 0.75, 2.25}, {0, 2.0, 2.75}};
    // Rows here belong to the rows of kickSets with the same index, since one `pattern` selects
    // both. A new break needs a row in each, and a wider range in the draw below.
    const std::vector<double> snareSets[3] = {{1, 3}, {1, 2.5, 3}, {1, 3, 3.75}};
    for (int bar = 0; bar < Bars(seconds, bpm); ++bar) {
        const double b = bar * 4.0;
        const int pattern = rng.Range(0, 2);
        for (double k : kickSets[pattern]) Drum(song, b + k, kKick, rng.Velocity(100, 120));
        for (double s : snareSets[pattern]) Drum(song, b + s, kSnare, rng.Velocity(95, 122));
        for (int e = 0; e < 8; ++e) Drum(song, b + e * 0.5, kRide, rng.Velocity(60, 85));
        // Odd sixteenths only, so these hats fall between the ride's eighths.
        for (int s = 1; s < 16; s += 2)
            if (rng.Chance(50)) Drum(song, b + s * 0.25, kClosedHat, rng.Velocity(50, 70));
        if (bar % 4 == 0) Drum(song, b, kCrash, 105);
        const int root = 31 + roots[bar % 4];
        // The downbeat note is certain and the other three come 60 percent of the time; the one at
        // 3.5 jumps an octave as a pickup. These beats are exact in binary, so comparing them with
        // == works.
        for (double k : {0.0, 1.5, 2.5, 3.5})
            if (k == 0.0 || rng.Chance(60))
                song.notes.push_back({b + k, 0.4, 0, Key(root, k == 3.5 ? 12 : 0), rng.Velocity(95, 115)});
        // The pad holds one minor seventh chord for the whole four-bar loop while the bass moves
        // below it. It uses roots[0], which is 0 in every progression.
        if (bar % 4 == 0)
            for (int k : {0, 3, 7, 10}) song.notes.push_back({b, 16.0, 1, Key(60 + roots[0], k), 60});
    }
    return song;
}

Song VibratoLeadSong(double seconds, std::uint32_t seed, double bpm) {
    Lcg rng(seed);
    const std::uint8_t leads[4] = {81, 40, 73, 80};
    Song song{"vibrato", bpm, {{0, leads[seed % 4]}, {1, 33}, {2, 89}}, {}, {}, {}};
    song.Control(0, 0, 1, 110);  // the modulation wheel: the preset's own vibrato
    const int* roots = kProgressions[seed % 4];
    // The walk starts on the fifth, 7 semitones above key 69.
    int degree = 4;
    double beat = 0;
    const int bars = Bars(seconds, bpm);
    // The accompaniment is written in full first. The lead gets its own loop afterwards because
    // its notes may cross bar lines.
    for (int bar = 0; bar < bars; ++bar) {
        const double b = bar * 4.0;
        const int root = 33 + roots[bar % 4];
        song.notes.push_back({b, 1.9, 1, Key(root, 0), 100});
        song.notes.push_back({b + 2, 1.9, 1, Key(root, 7), 92});
        for (int k : {0, 3, 7}) song.notes.push_back({b, 4.0, 2, Key(root + 24, k), 70});
    }
    // The lead: held notes of one to three beats with a vibrato of up to half a semitone.
    while (beat < bars * 4.0 - 1) {
        // The draw gives one to three beats in half-beat steps, cut to what remains so that the
        // last note does not pass the final bar.
        const double length = std::min(rng.Range(2, 6) * 0.5, bars * 4.0 - beat);
        song.notes.push_back({beat, length - 0.05, 0, Key(69, Step(rng, degree)), rng.Velocity(90, 115)});
        // The first 0.3 beats stay unbent, so the attack sounds at its true pitch. The bend is
        // back at zero 0.05 beats before the next note: a two-beat note at beat 8 wavers from 8.3
        // to 9.95.
        if (length >= 1.0)
            Vibrato(song, 0, beat + 0.3, beat + length - 0.05, 0.2 + rng.Range(0, 3) * 0.1, 5.5, bpm);
        beat += length;
    }
    return song;
}

Song BendLeadSong(double seconds, std::uint32_t seed, double bpm) {
    Lcg rng(seed);
    const std::uint8_t leads[4] = {87, 84, 29, 81};
    Song song{"bendlead", bpm, {{0, leads[seed % 4]}, {1, 38}}, {}, {}, {}};
    const int* roots = kProgressions[(seed + 2) % 4];
    int degree = 5;
    const int bars = Bars(seconds, bpm);
    for (int bar = 0; bar < bars; ++bar) {
        const double b = bar * 4.0;
        for (int q = 0; q < 4; ++q) Drum(song, b + q, kKick, rng.Velocity(100, 118));
        for (int e = 1; e < 8; e += 2) Drum(song, b + e * 0.5, kClosedHat, rng.Velocity(60, 80));
        song.notes.push_back({b, 1.4, 1, Key(33 + roots[bar % 4], 0), 105});
        song.notes.push_back({b + 2.5, 1.0, 1, Key(33 + roots[bar % 4], 0), 98});
        // Lead notes slide in from a semitone below; half of the long ones bend a tone up and back.
        for (double beat = b; beat < b + 4;) {
            const double length = rng.Range(1, 4) * 0.5;
            song.notes.push_back({beat, length - 0.05, 0, Key(64, Step(rng, degree)), rng.Velocity(95, 115)});
            // Nine bends rise from -1 to 0 semitones over 0.16 beats. The first lies on the note's
            // own start, so the note begins a semitone flat.
            for (int i = 0; i <= 8; ++i) song.PitchBend(beat + i * 0.02, 0, -1.0 + i / 8.0);
            // The bend up and the return need at least one beat. At length 1 they run from 0.42 to
            // 0.64 and from 0.72 to 0.94, inside the note's 0.95; at length 0.5 they would run
            // from 0.17 to 0.39 and from 0.22 to 0.44 and mix.
            if (length >= 1.0 && rng.Chance(50)) {
                const double from = beat + length / 2 - 0.1;
                for (int i = 1; i <= 12; ++i) song.PitchBend(from + i * 0.02, 0, 2.0 * i / 12.0);
                for (int i = 1; i <= 12; ++i)
                    song.PitchBend(beat + length - 0.3 + i * 0.02, 0, 2.0 - 2.0 * i / 12.0);
            }
            beat += length;
        }
    }
    return song;
}

Song PedalPianoSong(double seconds, std::uint32_t seed, double bpm) {
    Lcg rng(seed);
    const std::uint8_t pianos[3] = {0, 1, 4};
    Song song{"piano", bpm, {{0, pianos[seed % 3]}}, {}, {}, {}};
    const int* roots = kProgressions[(seed + 3) % 4];
    int degree = 7;
    for (int bar = 0; bar < Bars(seconds, bpm); ++bar) {
        const double b = bar * 4.0;
        const int root = 45 + roots[bar % 4];
        song.Control(b + 0.05, 0, 64, 127);  // pedal down after the bar's first notes, up before the next
        // Lifting the pedal before the bar line stops the old chord from ringing into the next
        // root.
        song.Control(b + 3.9, 0, 64, 0);
        // A minor arpeggio up to the fifth above the octave and back, one step for each eighth.
        const int shape[8] = {0, 7, 12, 15, 19, 15, 12, 7};
        for (int e = 0; e < 8; ++e)
            song.notes.push_back({b + e * 0.5, 0.45, 0, Key(root - 12, shape[e]), rng.Velocity(30, 50)});
        for (double beat = b; beat < b + 4;) {
            const double length = rng.Range(1, 4) * 0.5;
            // Each melody note is held for 80 percent of its slot; the pedal carries the sound
            // over the gap.
            song.notes.push_back({beat, length * 0.8, 0, Key(69, Step(rng, degree)), rng.Velocity(45, 72)});
            beat += length;
        }
    }
    return song;
}

Song NoisyPadsSong(double seconds, std::uint32_t seed, double bpm) {
    Lcg rng(seed);
    const std::uint8_t pads[4] = {88, 90, 91, 94};
    Song song{"noisypads", bpm, {{0, pads[seed % 4]}, {1, 49}}, {}, {}, {}};
    const int* roots = kProgressions[seed % 4];
    for (int bar = 0; bar < Bars(seconds, bpm); ++bar) {
        const double b = bar * 4.0;
        const int root = 57 + roots[bar % 4];
        for (int k : {0, 3, 7}) {
            song.notes.push_back({b, 4.0, 0, Key(root, k), 95});
            song.notes.push_back({b, 4.0, 1, Key(root - 12, k), 85});
        }
        Drum(song, b, kKick, rng.Velocity(95, 110));
        Drum(song, b + 2, kKick, rng.Velocity(90, 105));
        Drum(song, b + 1, kRimShot, rng.Velocity(70, 90));
        Drum(song, b + 3, kSnare, rng.Velocity(80, 100));
        // Hats on the beat always sound, while those between come 40 percent of the time and draw
        // a velocity only when they do.
        for (int e = 0; e < 8; ++e)
            if (e % 2 == 0 || rng.Chance(40)) Drum(song, b + e * 0.5, kClosedHat, rng.Velocity(55, 80));
    }
    return song;
}

Song VoiceLeadSong(double seconds, std::uint32_t seed, double bpm) {
    Lcg rng(seed);
    const std::uint8_t voices[3] = {54, 53, 85};
    Song song{"voice", bpm, {{0, voices[seed % 3]}, {1, 0}, {2, 32}}, {}, {}, {}};
    song.Control(0, 0, 1, 60);
    const int* roots = kProgressions[(seed + 1) % 4];
    int degree = 4;
    for (int bar = 0; bar < Bars(seconds, bpm); ++bar) {
        const double b = bar * 4.0;
        const int root = 45 + roots[bar % 4];
        for (double q : {0.0, 2.0}) {
            for (int k : {0, 3, 7})
                song.notes.push_back({b + q, 1.8, 1, Key(root + 12, k), rng.Velocity(60, 75)});
            song.notes.push_back({b + q, 1.8, 2, Key(root - 12, 0), 100});
        }
        // The lead starts afresh on each downbeat, so a last note may sound into the next bar: one
        // at 3.5 lasting 1.5 beats ends at 4.95.
        for (double beat = b; beat < b + 4;) {
            const double length = rng.Range(1, 3) * 0.5;
            song.notes.push_back({beat, length - 0.05, 0, Key(69, Step(rng, degree)), rng.Velocity(95, 120)});
            beat += length;
        }
    }
    return song;
}

Song QuietIntroSong(double seconds, std::uint32_t seed, double bpm) {
    Lcg rng(seed);
    Song song{"quietintro", bpm, {{0, static_cast<std::uint8_t>(seed % 2 ? 25 : 24)}, {1, 33}, {2, 89}},
              {},           {},  {}};
    const int* roots = kProgressions[(seed + 2) % 4];
    const int bars = Bars(seconds, bpm);
    // Sixteen seconds at 120 bpm make 8 bars, and four is the least. A song no longer than its
    // intro stays quiet throughout and has no drums.
    const int intro = std::max(4, static_cast<int>(16.0 * bpm / 240.0));  // about 16 seconds
    for (int bar = 0; bar < bars; ++bar) {
        const double b = bar * 4.0;
        const int root = 45 + roots[bar % 4];
        const bool quiet = bar < intro;
        const int shape[4] = {0, 7, 12, 15};
        for (int q = 0; q < 4; ++q)
            song.notes.push_back(
                {b + q, 0.9, 0, Key(root, shape[q]), quiet ? rng.Velocity(22, 36) : rng.Velocity(85, 105)});
        // Leaving here keeps the intro to the guitar alone, and the drum bar draws nothing from
        // the generator until the band enters.
        if (quiet) continue;
        AddDrumBar(song, rng, bar, bar % 4 == 3, false);
        song.notes.push_back({b, 1.9, 1, Key(root - 12, 0), 105});
        song.notes.push_back({b + 2, 1.9, 1, Key(root - 12, 7), 100});
        if (bar % 2 == 0)
            for (int k : {0, 3, 7}) song.notes.push_back({b, 8.0, 2, Key(root + 12, k), 70});
    }
    return song;
}

Song TempoChangeSong(double seconds, std::uint32_t seed, double bpm) {
    Lcg rng(seed);
    Song song{"tempochange", bpm * 0.88, {{0, 34}, {1, 27}}, {}, {}, {}};
    const int bars = Bars(seconds, bpm);
    // The outer quarters run at 0.88 and 1.1 of the tempo. Of 16 bars, 4 are slow, 8 are at bpm
    // and 4 are fast, which takes about as long as 16.2 bars at bpm, so the song stays near the
    // requested length.
    const int first = bars / 4, second = bars - bars / 4;
    // Changes are placed in beats like the notes, so note positions do not depend on them.
    song.tempoChanges = {{first * 4.0, bpm}, {second * 4.0, bpm * 1.1}};
    const int* roots = kProgressions[(seed + 3) % 4];
    for (int bar = 0; bar < bars; ++bar) {
        const double b = bar * 4.0;
        const int root = 40 + roots[bar % 4];
        AddDrumBar(song, rng, bar, bar % 4 == 3, false);
        // Steps of two eighths put the bass on each beat; e == 4 is the third beat, which takes
        // the fifth.
        for (int e = 0; e < 8; e += 2)
            song.notes.push_back({b + e * 0.5, 0.9, 0, Key(root - 12, e == 4 ? 7 : 0), 100});
        for (double q : {0.0, 1.5, 3.0})
            for (int k : {0, 7, 12})
                song.notes.push_back({b + q, 0.8, 1, Key(root + 12, k), rng.Velocity(70, 90)});
    }
    return song;
}

Song BandSong(double seconds, std::uint32_t seed, double bpm) {
    Lcg rng(seed);
    const std::uint8_t leads[4] = {65, 56, 80, 71};
    Song song{"band", bpm, {{0, 34}, {1, 29}, {2, leads[seed % 4]}}, {}, {}, {}};
    const int* roots = kProgressions[seed % 4];
    int degree = 3;
    for (int bar = 0; bar < Bars(seconds, bpm); ++bar) {
        const double b = bar * 4.0;
        const int root = 40 + roots[bar % 4];
        // The fill closes each group of eight bars, and the crash below opens the next group.
        AddDrumBar(song, rng, bar, bar % 8 == 7, false);
        if (bar % 8 == 0) Drum(song, b, kCrash, 110);
        for (int e = 0; e < 8; ++e)
            song.notes.push_back(
                {b + e * 0.5, 0.45, 0, Key(root - 12, e % 4 == 3 ? 7 : 0), rng.Velocity(90, 110)});
        for (double q : {0.0, 1.5, 2.5})
            for (int k : {0, 7, 12})
                song.notes.push_back({b + q, 0.9, 1, Key(root + 12, k), rng.Velocity(75, 95)});
        // Silent odd bars also give a lead note that crosses the bar line room to end before the
        // lead returns.
        if (bar % 2 == 1) continue;  // the lead answers every other bar
        for (double beat = b; beat < b + 4;) {
            const double length = rng.Range(1, 3) * 0.5;
            song.notes.push_back({beat, length - 0.05, 2, Key(64, Step(rng, degree)), rng.Velocity(90, 115)});
            beat += length;
        }
    }
    return song;
}

}  // namespace onsetcorpus
