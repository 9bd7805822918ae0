// The whole clip from the frame-by-frame stream: one code path decodes and checks for both.
#include "engine/audio/Mp3Decoder.h"

#include <filesystem>
#include <vector>

#include "engine/audio/Mp3Stream.h"
#include "engine/core/Resources.h"

namespace engine::audio {
namespace {

DecodeResult Fail(std::string text) { return DecodeResult{nullptr, std::move(text)}; }

// Gives back memory only when much was reserved in vain: shrinking copies the whole clip.
template <typename T>
void Trim(std::vector<T>& v) {
    // The slack is weighed against an eighth of the content: 900 values in room for 1000 leave 100
    // spare, under 112, and stay; 800 leave 200, over 100, and are copied down.
    if (v.capacity() - v.size() > v.size() / 8) v.shrink_to_fit();
}

template <typename T>
void Append(std::vector<T>& to, std::span<const T> piece) {
    to.insert(to.end(), piece.begin(), piece.end());
}

}  // namespace

// Pulls the stream piece by piece into one clip and asks for the verdict only at the end. The
// bytes are read in place throughout, so they must outlive the call; the clip keeps its own copy
// of the audio.
DecodeResult DecodeMp3Memory(std::span<const std::uint8_t> bytes, std::string name, SampleFormat format) {
    std::string error;
    const std::unique_ptr<Mp3Stream> stream = Mp3Stream::Open(bytes, format, error);
    if (!stream) return Fail(error);

    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = stream->Channels();
    clip->sampleRate = stream->SampleRate();
    // The expected length sizes the clip at once.
    const auto expectedValues = static_cast<std::size_t>(stream->ExpectedFrames()) * clip->channels;
    // The branch must match the format the stream was opened with: the getter for the other sample
    // type returns an empty piece at once, which would read as the end.
    if (format == SampleFormat::Int16) {
        clip->pcm16.reserve(expectedValues);
        while (true) {
            // The piece points into the decoder's own buffer, so it is copied before the next call
            // can overwrite it.
            const std::span<const std::int16_t> piece = stream->NextInt16();
            if (piece.empty()) break;
            Append(clip->pcm16, piece);
        }
        Trim(clip->pcm16);
    } else {
        clip->samples.reserve(expectedValues);
        while (true) {
            const std::span<const float> piece = stream->NextFloat();
            if (piece.empty()) break;
            Append(clip->samples, piece);
        }
        Trim(clip->samples);
    }
    // An empty piece also ends the loop when the stream ran too long or nothing decoded, so only
    // the verdict tells a good clip from a refused one.
    if (std::string refused = stream->Verdict(); !refused.empty()) return Fail(std::move(refused));
    return DecodeResult{std::move(clip), {}};
}

// On failure returns nullopt and puts a full sentence in error; on success error is left
// untouched.
std::optional<std::string> ReadAudioFile(const std::string& path, std::string& error) {
    std::string why;
    FileCheck check = FileCheck::Ok;
    std::optional<std::string> bytes = ReadRegularFile(path, kMaxAudioFileBytes, &why, &check);
    if (bytes) return bytes;
    switch (check) {
        case FileCheck::Missing:
            error = "The file " + path + " does not exist.";
            break;
        case FileCheck::NotRegular:
            error = "The path " + path + " is not a file.";
            break;
        case FileCheck::TooLarge:
            // Shifting by 20 turns bytes into whole megabytes, rounded down.
            error = "The file " + path + " is too large to load (the limit is " +
                    std::to_string(kMaxAudioFileBytes >> 20) + " MB).";
            break;
        default:
            error = "The file cannot be read: " + why + ".";
    }
    return std::nullopt;
}

DecodeResult DecodeMp3File(const std::string& path, SampleFormat format) {
    std::string error;
    const std::optional<std::string> bytes = ReadAudioFile(path, error);
    if (!bytes) return Fail(std::move(error));
    // Only a view: the string read above owns the data and lives until decoding returns.
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                             bytes->size());
    // The clip is named after the file without folder or extension: "music/theme.mp3" gives
    // "theme".
    return DecodeMp3Memory(data, std::filesystem::path(path).stem().string(), format);
}

}  // namespace engine::audio
