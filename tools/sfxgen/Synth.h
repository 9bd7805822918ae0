#pragma once
// A tiny additive/subtractive synthesiser for one-shot effects: tones with pitch glides and
// envelopes, filtered noise, all rendered into one mono buffer. Deterministic (seeded noise), so
// the generated files only change when a recipe does.
#include <cstdint>
#include <functional>
#include <vector>

namespace sfxgen {

enum class Wave { Sine, Triangle, Square, Saw };  // Square and Saw are band-limited (additive)

// Amplitude over a note's life: linear attack, then exponential decay with time constant `decay`
// (seconds), and a short release at the note's end so nothing clicks.
struct Envelope {
    double attack = 0.005;
    double decay = 1e9;  // no decay
    double release = 0.01;
};

class Synth {
public:
    explicit Synth(double seconds, int rate = 48000);

    int Rate() const { return rate_; }
    std::vector<float>& Samples() { return samples_; }

    // A tone from `start` for `length` seconds; its frequency glides exponentially from `fromHz` to
    // `toHz`, with optional vibrato (depth as a frequency ratio, e.g. 0.01 for 1 %).
    void Tone(double start, double length, double fromHz, double toHz, Wave wave, double amplitude,
              Envelope env, double vibratoHz = 0, double vibratoDepth = 0);
    // A bell: two-operator FM with a decaying index, for chimes and dings.
    void Bell(double start, double length, double hz, double amplitude, double decay, double ratio = 3.5,
              double index = 2.0);
    // White noise through a one-pole low-pass whose cut-off glides from `fromHz` to `toHz`.
    void Noise(double start, double length, double fromHz, double toHz, double amplitude, Envelope env);

    // Finishing: removes DC, fades the first and last milliseconds and scales the peak to `peak`.
    std::vector<float> Finish(double peak);

private:
    double Gain(const Envelope& env, double t, double length) const;
    int rate_;
    std::vector<float> samples_;
    std::uint32_t noiseState_ = 0x9E3779B9u;
};

}  // namespace sfxgen
