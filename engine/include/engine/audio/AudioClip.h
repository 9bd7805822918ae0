#pragma once
// Decoded audio held in memory: interleaved 32-bit float PCM, shared read-only by every voice that
// plays it. A clip never changes after decoding, so the mixer thread may read it without a lock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

struct AudioClip {
    std::string name;            // shown to the player for imported songs; free text otherwise
    int channels = 0;            // 1 (mono) or 2 (stereo)
    int sampleRate = 0;          // frames per second
    std::vector<float> samples;  // interleaved, channels * Frames() values in -1..1

    std::int64_t Frames() const;  // samples.size() / channels (0 for an empty clip)
    double Length() const;        // seconds: Frames() / sampleRate
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// Outcome of a decode: `clip` is set on success and `error` is empty; on failure `clip` is null and
// `error` says why in a sentence a player can read.
struct DecodeResult {
    ClipPtr clip;
    std::string error;
    bool Ok() const { return clip != nullptr && error.empty(); }
};

}  // namespace engine::audio
