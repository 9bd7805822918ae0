#pragma once
// An MP3 held in memory, decoded one MPEG frame at a time: for work that reads the audio once, in
// order, and need not hold the whole clip (analysis). The same checks and the same samples as
// DecodeMp3Memory, which is built on it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine::audio {

class Mp3Stream {
public:
    // Opens `bytes`, which must outlive the stream. What is refused before anything is decoded
    // (an empty file, another container, no MPEG frames, too long by its frame headers) gives null
    // and the sentence why in `error`.
    static std::unique_ptr<Mp3Stream> Open(std::span<const std::uint8_t> bytes, SampleFormat format,
                                           std::string& error);
    ~Mp3Stream();
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    int Channels() const;
    int SampleRate() const;
    // Sample frames the stream should hold (the gapless length, or the frames counted); a clip
    // is reserved to it. 0 when unknown.
    std::int64_t ExpectedFrames() const;
    std::int64_t Frames() const;  // sample frames handed out so far

    // The next decoded piece: interleaved, whole sample frames, valid until the next call. Empty at
    // the end of the stream, and from the moment it is found longer than the limit. NextFloat for
    // a stream opened as Float32, NextInt16 for Int16.
    std::span<const float> NextFloat();
    std::span<const std::int16_t> NextInt16();

    // Once the pieces are done: empty when the data was MP3 audio, else the sentence why it is
    // refused (too long, nothing decoded, mostly not MPEG frames). What was handed out is then
    // not to be used.
    std::string Verdict() const;

private:
    struct Impl;
    explicit Mp3Stream(std::unique_ptr<Impl> impl);
    std::span<const unsigned char> NextBytes();

    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::audio
