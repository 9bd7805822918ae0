// Synthetic test signals with exactly known attacks.
#pragma once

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

}  // namespace analysistest
