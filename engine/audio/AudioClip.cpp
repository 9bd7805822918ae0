#include "engine/audio/AudioClip.h"

namespace engine::audio {

std::int64_t AudioClip::Frames() const {
    return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
}

double AudioClip::Length() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }

}  // namespace engine::audio
