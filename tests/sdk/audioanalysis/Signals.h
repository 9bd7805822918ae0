// Synthetic test signals with exactly known attacks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace analysistest {

constexpr int kRate = 44100;

// Decaying noise bursts ("clicks") at `times` seconds in `seconds` of silence. Deterministic.
inline std::vector<float> Clicks(const std::vector<double>& times, double seconds, float gain = 0.8f) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate), 0.0f);
    std::uint32_t state = 12345;
    for (double t : times) {
        const auto start = static_cast<std::size_t>(t * kRate);
        for (std::size_t i = 0; i < 2000 && start + i < out.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            const float noise = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
            out[start + i] += gain * noise * std::exp(-static_cast<float>(i) / 300.0f);
        }
    }
    return out;
}

// Clicks on every beat at `bpm`, the first beat of each bar louder.
inline std::vector<float> Metronome(double bpm, double seconds) {
    std::vector<double> strong, weak;
    int beat = 0;
    for (double t = 0.1; t < seconds - 0.1; t += 60.0 / bpm, ++beat)
        (beat % 4 == 0 ? strong : weak).push_back(t);
    std::vector<float> a = Clicks(strong, seconds, 0.9f), b = Clicks(weak, seconds, 0.5f);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i];
    return a;
}

// A held lead of `harmonics` partials (1/h each, a soft saw) that changes note legato: note i
// starts at times[i] and is `semitones[i]` above A4, the level never changes and the phase runs
// on, so a step leaves no gap and no attack in the level. A vibrato of `depth` semitones at
// 5.5 Hz throughout; the lead fades in and out over 50 ms.
inline std::vector<float> LegatoLead(const std::vector<double>& times, const std::vector<int>& semitones,
                                     double seconds, double depth, double tremolo = 0.0, int harmonics = 8) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate), 0.0f);
    double phase = 0.0;
    std::size_t note = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        while (note + 1 < times.size() && t >= times[note + 1]) ++note;
        const double pitch = semitones[note] + depth * std::sin(2 * M_PI * 5.5 * t);
        phase += 2 * M_PI * 440.0 * std::pow(2.0, pitch / 12.0) / kRate;
        double v = 0;
        for (int h = 1; h <= harmonics; ++h) v += std::sin(h * phase) / h;
        v *= 1.0 + tremolo * std::sin(2 * M_PI * 5.5 * t);
        out[i] = static_cast<float>(0.25 * v * std::clamp(std::min(t, seconds - t) / 0.05, 0.0, 1.0));
    }
    return out;
}

}  // namespace analysistest
