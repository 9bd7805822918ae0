// Songs in the styles an own song may come in, each written from a seed and a tempo so that the
// tuning set and the check set are different songs of the same styles.
#pragma once

#include <cstdint>

#include "Song.h"

namespace onsetcorpus {

// Two-step drums with sixteenth hats and ghost snares, a bass on every kick, a stab now and then.
Song DrumAndBassSong(double seconds, std::uint32_t seed, double bpm);
// Broken-beat drums (kicks and snares off the grid of the beat), ride and hats, a bass line.
Song BreakbeatSong(double seconds, std::uint32_t seed, double bpm);
// Long lead notes with vibrato (pitch bend and the modulation wheel) over a bass and a pad.
Song VibratoLeadSong(double seconds, std::uint32_t seed, double bpm);
// A lead whose notes slide in from below and bend while they sound, over kick and bass.
Song BendLeadSong(double seconds, std::uint32_t seed, double bpm);
// Soft piano, broken chords and a melody, the sustain pedal down through each bar.
Song PedalPianoSong(double seconds, std::uint32_t seed, double bpm);
// Held pads and strings over a sparse soft kit (rendered with noise).
Song NoisyPadsSong(double seconds, std::uint32_t seed, double bpm);
// A voice-like lead (choir, voice and synth-voice presets) over piano and bass.
Song VoiceLeadSong(double seconds, std::uint32_t seed, double bpm);
// A long quiet intro (soft guitar), then drums, bass and chords.
Song QuietIntroSong(double seconds, std::uint32_t seed, double bpm);
// Drums and bass through three tempos; the middle one held longest.
Song TempoChangeSong(double seconds, std::uint32_t seed, double bpm);
// A full band: drums, bass, strummed chords, a lead.
Song BandSong(double seconds, std::uint32_t seed, double bpm);

}  // namespace onsetcorpus
