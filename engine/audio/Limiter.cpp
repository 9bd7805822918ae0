/*
 * Scales each stereo frame by a gain taken from a decaying peak envelope that carries over between
 * Process() calls.
 */
#include "Limiter.h"

#include <cmath>

namespace engine::audio {

Limiter::Limiter(int sampleRate, float ceiling, double releaseSeconds)
    : ceiling_(ceiling), release_(static_cast<float>(std::exp(-1.0 / (releaseSeconds * sampleRate)))) {}

void Limiter::Process(float* stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
        float& l = stereo[2 * i];
        float& r = stereo[2 * i + 1];
        // Non-finite samples are silenced first; an infinity would otherwise stay in the envelope
        // and mute everything after it.
        if (!std::isfinite(l)) l = 0;
        if (!std::isfinite(r)) r = 0;
        const float peak = std::fmax(std::fabs(l), std::fabs(r));
        envelope_ = std::fmax(peak, envelope_ * release_);
        if (envelope_ > ceiling_) {
            const float gain = ceiling_ / envelope_;
            l *= gain;
            r *= gain;
        }
    }
}

}  // namespace engine::audio
