#pragma once
// Decoded audio held in memory: interleaved PCM, shared read-only by every voice that plays it. A
// clip never changes after decoding, so the mixer thread may read it without a lock.
//
// A clip holds its samples in one of two forms: 32-bit float (`samples`; what analysis and tools
// work on) or 16-bit integer (`pcm16`; half the memory, what songs are kept in for playback). The
// other vector is empty. The mixer plays either.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

enum class SampleFormat {
    Float32,  // AudioClip::samples
    Int16,    // AudioClip::pcm16
};

struct AudioClip {
    std::string name;                   // shown to the player for imported songs; free text otherwise
    int channels = 0;                   // 1 (mono) or 2 (stereo)
    int sampleRate = 0;                 // frames per second
    std::vector<float> samples;         // interleaved, channels * Frames() values in -1..1
    std::vector<std::int16_t> pcm16{};  // interleaved, channels * Frames() values; 32768 is full scale

    SampleFormat Format() const { return pcm16.empty() ? SampleFormat::Float32 : SampleFormat::Int16; }
    std::int64_t Frames() const;  // values / channels (0 for an empty clip)
    double Length() const;        // seconds: Frames() / sampleRate
    // Value `i` of the interleaved data in -1..1, whichever form the clip holds.
    float Sample(std::size_t i) const {
        return pcm16.empty() ? samples[i] : static_cast<float>(pcm16[i]) * (1.0f / 32768.0f);
    }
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
