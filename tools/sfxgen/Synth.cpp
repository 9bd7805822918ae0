/*
 * Mixes tones, FM bells and filtered noise into one mono buffer, then turns it into a finished
 * clip. Tone, Bell and Noise add their samples to what is already there, shaped by Gain, and drop
 * whatever would run past the end. Nothing is clamped while mixing, so amplitudes only set the
 * balance between layers and Finish decides the level. The noise generator keeps its state between
 * calls, so the order of Noise calls affects the output.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace sfxgen {
namespace {

constexpr double kTau = 6.283185307179586;

// Band-limited waveforms by summing harmonics below the Nyquist frequency.
double WaveAt(Wave wave, double phase, double hz, int rate) {
    // Stopping at 0.45 of the sample rate, just under Nyquist, keeps harmonics from folding back
    // as false pitches. At 48000 Hz a 1318.51 Hz square gets 16 here, so its odd harmonics run to
    // 15.
    const int maxHarmonic = std::max(1, static_cast<int>(0.45 * rate / std::max(hz, 1.0)));
    switch (wave) {
        case Wave::Sine:
            return std::sin(phase);
        case Wave::Triangle: {
            double v = 0;
            for (int k = 1; k <= std::min(maxHarmonic, 15); k += 2)
                v += ((k / 2) % 2 ? -1.0 : 1.0) * std::sin(k * phase) / (k * k);
            return v * 8.0 / (M_PI * M_PI);
        }
        case Wave::Square: {
            double v = 0;
            for (int k = 1; k <= std::min(maxHarmonic, 25); k += 2) v += std::sin(k * phase) / k;
            return v * 4.0 / M_PI;
        }
        case Wave::Saw: {
            double v = 0;
            for (int k = 1; k <= std::min(maxHarmonic, 30); ++k) v += std::sin(k * phase) / k;
            return v * 2.0 / M_PI;
        }
    }
    return 0;
}

}  // namespace

Synth::Synth(double seconds, int rate)
    : rate_(rate), samples_(static_cast<std::size_t>(seconds * rate), 0.0f) {}

double Synth::Gain(const Envelope& env, double t, double length) const {
    double g = t < env.attack ? t / env.attack : std::exp(-(t - env.attack) / env.decay);
    const double left = length - t;
    // The release multiplies the decay instead of replacing it: with release 0.005, a note 0.0025
    // s from its end is at half its decayed level.
    if (left < env.release) g *= std::max(0.0, left / env.release);
    return g;
}

void Synth::Tone(double start, double length, double fromHz, double toHz, Wave wave, double amplitude,
                 Envelope env, double vibratoHz, double vibratoDepth) {
    const auto first = static_cast<std::int64_t>(start * rate_);
    const auto count = static_cast<std::int64_t>(length * rate_);
    double phase = 0;
    for (std::int64_t i = 0; i < count && first + i < static_cast<std::int64_t>(samples_.size()); ++i) {
        const double t = static_cast<double>(i) / rate_;
        // Equal times give equal pitch ratios: 220 to 50 Hz passes about 105 Hz halfway. Both
        // frequencies must be above zero.
        double hz = fromHz * std::pow(toHz / fromHz, t / length);
        if (vibratoDepth > 0) hz *= 1.0 + vibratoDepth * std::sin(kTau * vibratoHz * t);
        // Phase is summed step by step because the pitch moves; hz times t would give the wrong
        // pitch during a glide.
        phase += kTau * hz / rate_;
        samples_[first + i] +=
            static_cast<float>(amplitude * Gain(env, t, length) * WaveAt(wave, phase, hz, rate_));
    }
}

void Synth::Bell(double start, double length, double hz, double amplitude, double decay, double ratio,
                 double index) {
    const auto first = static_cast<std::int64_t>(start * rate_);
    const auto count = static_cast<std::int64_t>(length * rate_);
    const Envelope env{0.002, decay, 0.02};
    for (std::int64_t i = 0; i < count && first + i < static_cast<std::int64_t>(samples_.size()); ++i) {
        const double t = static_cast<double>(i) / rate_;
        // The index fades twice as fast as the loudness, so a bell starts rich in overtones and
        // ends close to a pure sine.
        const double modIndex = index * std::exp(-t / (decay * 0.5));
        const double v = std::sin(kTau * hz * t + modIndex * std::sin(kTau * hz * ratio * t));
        samples_[first + i] += static_cast<float>(amplitude * Gain(env, t, length) * v);
    }
}

void Synth::Noise(double start, double length, double fromHz, double toHz, double amplitude, Envelope env) {
    const auto first = static_cast<std::int64_t>(start * rate_);
    const auto count = static_cast<std::int64_t>(length * rate_);
    double low = 0, low2 = 0;
    for (std::int64_t i = 0; i < count && first + i < static_cast<std::int64_t>(samples_.size()); ++i) {
        const double t = static_cast<double>(i) / rate_;
        // Xorshift steps: a nonzero state never becomes zero, so the noise cannot get stuck.
        noiseState_ ^= noiseState_ << 13;
        noiseState_ ^= noiseState_ >> 17;
        noiseState_ ^= noiseState_ << 5;
        const double white = static_cast<double>(noiseState_) / 2147483648.0 - 1.0;
        const double cutoff = fromHz * std::pow(toHz / fromHz, t / length);
        const double a = 1.0 - std::exp(-kTau * cutoff / rate_);
        low += a * (white - low);
        low2 += a * (low - low2);  // two poles: a softer, less hissy noise
        samples_[first + i] += static_cast<float>(amplitude * Gain(env, t, length) * low2 * 2.0);
    }
}

std::vector<float> Synth::Finish(double peak) {
    std::vector<float> out = samples_;
    // DC blocker (one-pole high-pass at about 20 Hz).
    double x1 = 0, y1 = 0;
    const double r = 1.0 - kTau * 20.0 / rate_;
    for (float& s : out) {
        const double y = s - x1 + r * y1;
        // Stored before s is overwritten, as the filter needs the previous input, not the output.
        x1 = s;
        y1 = y;
        s = static_cast<float>(y);
    }
    const auto fade = static_cast<std::size_t>(0.002 * rate_);
    for (std::size_t i = 0; i < fade && i < out.size(); ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        out[i] *= g;
        out[out.size() - 1 - i] *= g;
    }
    // Scaling comes last because the filter and the fades change the peak. A silent buffer skips
    // it, which avoids dividing by zero.
    float largest = 0;
    for (float s : out) largest = std::max(largest, std::fabs(s));
    if (largest > 0)
        for (float& s : out) s = static_cast<float>(s * peak / largest);
    return out;
}

}  // namespace sfxgen
