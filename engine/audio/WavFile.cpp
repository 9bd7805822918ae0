// WAV reading is SDL's (it knows the many variants of the format), after the file has been read
// whole, within a size limit, and its chunk sizes bounded by what the file really holds; writing is
// the plain 44-byte PCM header, which every tool reads.
#include "engine/audio/WavFile.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/audio/DecodeLimits.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine::audio {
namespace {

DecodeResult Fail(std::string text) { return DecodeResult{nullptr, std::move(text)}; }

// Stores the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more cannot overflow
// a signed int.
std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A WAV file's chunks as they really are: each within the file. A data chunk that claims more
// than the file holds (a file cut short) is cut to what is there; any other chunk that overruns is
// damage. The sizes in `bytes` are corrected in place, so SDL never allocates what is not there.
// Empty on success, else why the file is refused.
std::string BoundChunks(std::string& bytes, const std::string& path) {
    // The length test comes first: it lets the comparisons read whole tags and keeps size - 8
    // below from wrapping.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return "The file " + path + " is not a WAV file.";
    auto* base = reinterpret_cast<std::uint8_t*>(bytes.data());
    const std::size_t size = bytes.size();
    // The RIFF size counts what follows its own field, hence the 8 bytes less; the clamp keeps it
    // within the 32-bit field.
    PutU32(base + 4, static_cast<std::uint32_t>(std::min<std::size_t>(size - 8, 0xFFFFFFFFu)));
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t claimed = GetU32(base + at + 4);
        // Cannot wrap, because the loop condition guarantees that the 8-byte chunk header fits.
        const std::size_t left = size - at - 8;
        if (claimed > left) {
            if (id != "data")
                return "The WAV file " + path + " is damaged: its \"" + id +
                       "\" chunk runs past the end of the file.";
            engine::log::Warning("The WAV file " + path + " is cut short: its data chunk claims " +
                                 std::to_string(claimed) + " bytes, the file holds " + std::to_string(left) +
                                 "; only those are played.");
            // For a 1,044-byte file whose data chunk starts at 36 and claims 5,000 bytes, left is
            // 1044 - 36 - 8 = 1,000, and that is written back. Nothing can follow a chunk that
            // reaches the end, so the walk stops here.
            PutU32(base + at + 4, static_cast<std::uint32_t>(left));
            return {};
        }
        if (id == "data") return {};        // SDL reads no further
        // A 5-byte chunk advances by 8 + 5 + 1 = 14. If the pad byte of a last odd chunk is
        // absent, the position lands one past the end and the loop simply finishes.
        at += 8 + claimed + (claimed & 1);  // chunks are padded to an even size
    }
    // A file with no data chunk is not refused here; it goes on to SDL's own parser.
    return {};
}

}  // namespace

// Reads and bounds the file, lets SDL parse it, then converts the samples to float at the file's
// own rate and channel count. Each failure returns a null clip with a message for the user.
DecodeResult LoadWavFile(const std::string& path) {
    std::string error;
    FileCheck why = FileCheck::Ok;
    std::optional<std::string> bytes = ReadRegularFile(path, kMaxAudioFileBytes, &error, &why);
    if (!bytes) {
        if (why == FileCheck::Missing) return Fail("The WAV file " + path + " does not exist.");
        if (why == FileCheck::NotRegular) return Fail("The path " + path + " is not a file.");
        if (why == FileCheck::TooLarge)
            return Fail("The WAV file " + path + " is too large to load (the limit is " +
                        std::to_string(kMaxAudioFileBytes >> 20) + " MB).");
        return Fail("The WAV file cannot be read: " + error + ".");
    }
    // Must run before SDL sees the bytes, since it rewrites the sizes SDL will read.
    if (std::string refusal = BoundChunks(*bytes, path); !refusal.empty()) return Fail(refusal);

    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    // SDL reads straight from this buffer without copying it, so the bytes must stay alive until
    // the load returns. The cast to int holds only while kMaxAudioFileBytes fits in one.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &data, &length))
        return Fail("The WAV file " + path + " cannot be read: " + SDL_GetError());
    // SDL allocated the samples, so SDL_FreeWAV must release them; the owner does so on every
    // return below.
    std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(data, &SDL_FreeWAV);
    // SDL now has its own copy of the samples, so the file's bytes are dropped before the
    // conversion buffer is allocated, which lowers the peak memory.
    bytes.reset();
    if (spec.channels != 1 && spec.channels != 2)
        return Fail("The WAV file " + path + " has " + std::to_string(spec.channels) +
                    " channels; only mono and stereo are played.");
    // One frame is a sample for each channel: 16-bit stereo gives 2 * 2 = 4 bytes.
    const std::size_t frameBytes =
        static_cast<std::size_t>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    if (frameBytes == 0 || spec.freq <= 0 || length < frameBytes)
        return Fail("The WAV file " + path + " holds no audio.");
    if (static_cast<double>(length / frameBytes) > kMaxDecodeSeconds * spec.freq)
        return Fail("The audio is longer than 30 minutes and is not loaded.");

    SDL_AudioCVT cvt{};
    // Rate and channels are the same on both sides, so only the sample format changes and the
    // frame count stays.
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, spec.channels,
                          spec.freq) < 0)
        return Fail("The WAV file " + path + " has a sample format that cannot be converted.");
    // Drops a partial frame at the end: 1,003 bytes of 4-byte frames leave 1,000.
    const std::size_t usable = length - length % frameBytes;
    // SDL converts in place, so the buffer needs room for the largest intermediate size, len_mult
    // times the input; 16-bit samples double when they become floats.
    std::vector<Uint8> work(usable * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(work.data(), data, usable);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(usable);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0)
        return Fail("The WAV file " + path + " could not be converted: " + SDL_GetError());
    // When the file already holds native floats no conversion runs and len_cvt is not filled in,
    // so the input length is the output length.
    const std::size_t outBytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : usable;

    auto clip = std::make_shared<AudioClip>();
    clip->name = std::filesystem::path(path).stem().string();
    clip->channels = spec.channels;
    clip->sampleRate = spec.freq;
    clip->samples.resize(outBytes / sizeof(float));
    std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(float));
    return DecodeResult{std::move(clip), {}};
}

// Writes 16-bit PCM to a temporary file beside the target and renames it at the end, so a failed
// write leaves an existing target as it was.
bool WriteWavFile(const std::string& path, const AudioClip& clip, std::string& error) {
    if (clip.channels < 1 || clip.channels > 2 || clip.sampleRate <= 0) {
        error = "The clip has no valid format to write.";
        return false;
    }
    // Widened to 64 bits before multiplying, so the size check below sees the true length.
    const std::uint64_t dataBytes = static_cast<std::uint64_t>(clip.Frames()) * clip.channels * 2;
    // The RIFF size is the data plus 36, the 44-byte header less its first 8 bytes, and that sum
    // must fit in 32 bits too.
    if (dataBytes > 0xFFFFFFFFull - 36) {
        error = "The clip is too long for a WAV file.";
        return false;
    }
    std::array<std::uint8_t, 44> header{};
    std::memcpy(header.data(), "RIFF", 4);
    PutU32(header.data() + 4, static_cast<std::uint32_t>(36 + dataBytes));
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    PutU32(header.data() + 16, 16);
    PutU16(header.data() + 20, 1);  // PCM
    PutU16(header.data() + 22, static_cast<std::uint16_t>(clip.channels));
    PutU32(header.data() + 24, static_cast<std::uint32_t>(clip.sampleRate));
    // Bytes per second, then bytes per frame below: 44,100 Hz stereo gives 176,400 and 4.
    PutU32(header.data() + 28, static_cast<std::uint32_t>(clip.sampleRate * clip.channels * 2));
    PutU16(header.data() + 32, static_cast<std::uint16_t>(clip.channels * 2));
    PutU16(header.data() + 34, 16);
    std::memcpy(header.data() + 36, "data", 4);
    PutU32(header.data() + 40, static_cast<std::uint32_t>(dataBytes));

    std::vector<std::uint8_t> pcm(static_cast<std::size_t>(dataBytes));
    for (std::size_t i = 0; i < static_cast<std::size_t>(clip.Frames()) * clip.channels; ++i) {
        // 16-bit clips are copied unchanged. Floats are clamped first, since a value beyond full
        // scale would not fit in 16 bits; 1.0 becomes 32767 and -1.0 becomes -32767.
        const auto v =
            clip.Format() == SampleFormat::Int16
                ? clip.pcm16[i]
                : static_cast<std::int16_t>(std::lrint(std::clamp(clip.samples[i], -1.0f, 1.0f) * 32767.0f));
        PutU16(pcm.data() + 2 * i, static_cast<std::uint16_t>(v));
    }

    const std::filesystem::path target(path);
    const std::filesystem::path temp = target.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "Cannot create " + temp.string() + ".";
            return false;
        }
        out.write(reinterpret_cast<const char*>(header.data()), header.size());
        out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
        // Pushes buffered bytes out now, so that a full disk shows up in the check below. The
        // enclosing block then closes the file before the rename.
        out.flush();
        if (!out) {
            error = "Cannot write " + temp.string() + ".";
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        // The message is built before the removal, which reuses and overwrites ec.
        error = "Cannot rename " + temp.string() + " to " + target.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine::audio
