/*
 * Derives a clip's frame count and duration from its sample data, giving 0 without a positive
 * channel count or rate.
 */
#include "engine/audio/AudioClip.h"

namespace engine::audio {

std::int64_t AudioClip::Frames() const {
    const std::size_t values = pcm16.empty() ? samples.size() : pcm16.size();
    return channels > 0 ? static_cast<std::int64_t>(values) / channels : 0;
}

double AudioClip::Length() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }

}  // namespace engine::audio
