// Decoding goes through an mpg123 handle that reads from memory, so a file is read once, whole, and
// mpg123 may seek in it to count the frames, find the gapless information and the exact length.
#include "engine/audio/Mp3Decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "StreamSniff.h"
#include "engine/core/Resources.h"

namespace engine::audio {
namespace {

// Junk tolerated in any stream besides its frames: the Xing/LAME information frame (which mpg123
// reads but does not report as decoded) and a little padding or damage.
constexpr std::size_t kJunkSlackBytes = 4096;
// What counting frames gives beyond the gapless length: the encoder's delay and padding (under
// four frames of 1152); the exact limit is applied to what decodes.
constexpr std::int64_t kUntrimmedSamples = 4 * 1152;

struct MemoryCursor {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

ssize_t ReadFromMemory(void* handle, void* out, size_t count) {
    auto* cursor = static_cast<MemoryCursor*>(handle);
    const std::size_t left = cursor->bytes.size() - cursor->at;
    const std::size_t n = std::min(count, left);
    if (n > 0) std::memcpy(out, cursor->bytes.data() + cursor->at, n);
    cursor->at += n;
    return static_cast<ssize_t>(n);
}

off_t SeekInMemory(void* handle, off_t offset, int whence) {
    auto* cursor = static_cast<MemoryCursor*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<off_t>(cursor->at);
    else if (whence == SEEK_END)
        base = static_cast<off_t>(cursor->bytes.size());
    else if (whence != SEEK_SET)
        return -1;
    const off_t target = base + offset;
    if (target < 0 || target > static_cast<off_t>(cursor->bytes.size())) return -1;
    cursor->at = static_cast<std::size_t>(target);
    return target;
}

void InitLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

struct HandleCloser {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleCloser>;

DecodeResult Fail(std::string text) { return DecodeResult{nullptr, std::move(text)}; }

const char* const kTooLong = "The audio is longer than 30 minutes and is not loaded.";

// Accept output in the wanted encoding at every rate mpg123 knows, mono or stereo, so it never
// resamples or remixes for us.
void AcceptOutput(mpg123_handle* h, SampleFormat format) {
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    const int encoding = format == SampleFormat::Int16 ? MPG123_ENC_SIGNED_16 : MPG123_ENC_FLOAT_32;
    for (size_t i = 0; i < count; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, encoding);
}

// Gives back memory only when much was reserved in vain: shrinking copies the whole clip.
template <typename T>
void Trim(std::vector<T>& v, std::size_t size) {
    v.resize(size);
    if (v.capacity() - size > size / 8) v.shrink_to_fit();
}

Handle Open(MemoryCursor& cursor, SampleFormat format, std::string& error, bool gapless = true) {
    int err = MPG123_OK;
    Handle h(mpg123_new(nullptr, &err));
    if (!h) {
        error = std::string("The MP3 decoder could not start: ") + mpg123_plain_strerror(err);
        return nullptr;
    }
    long flags = MPG123_QUIET;
    if (gapless) flags |= MPG123_GAPLESS;
    if (format == SampleFormat::Float32) flags |= MPG123_FORCE_FLOAT;
    mpg123_param(h.get(), MPG123_FLAGS, flags, 0.0);
    AcceptOutput(h.get(), format);
    if (mpg123_replace_reader_handle(h.get(), ReadFromMemory, SeekInMemory, nullptr) != MPG123_OK ||
        mpg123_open_handle(h.get(), &cursor) != MPG123_OK) {
        error = std::string("The MP3 decoder could not open the data: ") + mpg123_strerror(h.get());
        return nullptr;
    }
    return h;
}

// Samples per channel of every frame in the stream, from the frame headers alone (fast: nothing is
// decoded); -1 when they cannot be counted. A handle of its own, since a scan that finds fewer
// frames than the Xing header claims (a file cut short) makes mpg123 drop the gapless trim.
std::int64_t CountSamples(std::span<const std::uint8_t> bytes, SampleFormat format) {
    MemoryCursor cursor{bytes, 0};
    std::string error;
    Handle h = Open(cursor, format, error, false);
    if (!h || mpg123_scan(h.get()) != MPG123_OK) return -1;
    return mpg123_length(h.get());
}

template <typename T>
void Append(std::vector<T>& to, const unsigned char* audio, std::size_t bytes) {
    const std::size_t n = bytes / sizeof(T);
    const std::size_t at = to.size();
    to.resize(at + n);
    if (n > 0) std::memcpy(to.data() + at, audio, n * sizeof(T));
}

// Where the decoded frames lay in the data: frames that follow each other directly are a stream;
// bytes mpg123 skipped to find the next frame are junk.
struct FrameAccount {
    std::size_t frameBytes = 0;
    std::size_t junkBytes = 0;
    std::size_t end = 0;  // just after the last frame

    void Add(off_t position, long size) {
        if (position < 0 || size <= 0) return;
        const auto at = static_cast<std::size_t>(position);
        if (at > end) junkBytes += at - end;
        frameBytes += static_cast<std::size_t>(size);
        end = std::max(end, at + static_cast<std::size_t>(size));
    }
};

}  // namespace

DecodeResult DecodeMp3Memory(std::span<const std::uint8_t> bytes, std::string name, SampleFormat format) {
    if (bytes.empty()) return Fail("The file is empty.");
    // mpg123 hunts for frames in anything; in a WAV's samples it finds a few that look right.
    if (const std::string_view kind = ForeignContainer(bytes); !kind.empty())
        return Fail("The file is not MP3 audio: it is " + std::string(kind) + ".");
    InitLibraryOnce();

    MemoryCursor cursor{bytes, 0};
    std::string error;
    Handle h = Open(cursor, format, error);
    if (!h) return Fail(error);

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        (channels != 1 && channels != 2))
        return Fail("The file is not MP3 audio: no MPEG audio frames were found.");

    // Refused before its audio is decoded when the frames are too many; counted from every frame
    // header, not taken from the Xing header's claim, which a forged file could inflate.
    const auto maxFrames = static_cast<std::int64_t>(kMaxDecodeSeconds * static_cast<double>(rate));
    const std::int64_t counted = CountSamples(bytes, format);
    if (counted > maxFrames + kUntrimmedSamples) return Fail(kTooLong);
    // The header's exact length, if it is no more than there is, sizes the clip at once.
    std::int64_t expected = mpg123_length(h.get());
    if (counted >= 0 && (expected <= 0 || expected > counted)) expected = counted;

    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->sampleRate = static_cast<int>(rate);
    const std::size_t expectedValues = expected > 0 ? static_cast<std::size_t>(expected) * channels : 0;
    if (format == SampleFormat::Int16)
        clip->pcm16.reserve(expectedValues);
    else
        clip->samples.reserve(expectedValues);

    // mpg123 skips the tags itself; the frames begin after them.
    const TagExtent tags = FindTags(bytes);
    FrameAccount account{.end = tags.leading};
    bool formatChanged = false;
    for (;;) {
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        size_t done = 0;
        const int rc = mpg123_decode_frame(h.get(), &frameNumber, &audio, &done);
        if (rc == MPG123_OK) {
            mpg123_frameinfo info{};
            if (mpg123_info(h.get(), &info) == MPG123_OK)
                account.Add(mpg123_framepos(h.get()), info.framesize);
            if (formatChanged) continue;  // only looked at, so that the whole file is accounted for
            if (format == SampleFormat::Int16)
                Append(clip->pcm16, audio, done);
            else
                Append(clip->samples, audio, done);
            // Still checked on what decodes: the scan may have failed.
            if (clip->Frames() > maxFrames) return Fail(kTooLong);
            continue;
        }
        if (rc == MPG123_NEW_FORMAT) {
            long r = 0;
            int c = 0, e = 0;
            mpg123_getformat(h.get(), &r, &c, &e);
            // A stream that changes format midway keeps the part before the change. The rest is read
            // on: that it is frames too, and not the chance frame sync of other data, is checked below.
            if (r != rate || c != channels) formatChanged = true;
            continue;
        }
        break;  // MPG123_DONE, or damage that mpg123 cannot resync past: keep what decoded
    }
    // Only whole frames: a damaged tail may end between the channels of a frame.
    const auto values = static_cast<std::size_t>(clip->Frames()) * channels;
    if (format == SampleFormat::Int16)
        Trim(clip->pcm16, values);
    else
        Trim(clip->samples, values);
    if (values == 0) return Fail("The file is not MP3 audio: nothing could be decoded.");

    // A real stream is frame after frame. What a stray sync in other data yields is a few frames
    // among skipped bytes, or a few frames and then nothing mpg123 can follow.
    const std::size_t audioEnd = bytes.size() - tags.trailing;
    std::size_t undecoded = account.junkBytes;
    if (audioEnd > account.end) undecoded += audioEnd - account.end;
    if (undecoded > account.frameBytes + kJunkSlackBytes)
        return Fail("The file is not MP3 audio: most of its data is not MPEG audio frames.");
    return DecodeResult{std::move(clip), {}};
}

DecodeResult DecodeMp3File(const std::string& path, SampleFormat format) {
    std::string error;
    FileCheck why = FileCheck::Ok;
    const std::optional<std::string> bytes = ReadRegularFile(path, kMaxAudioFileBytes, &error, &why);
    if (!bytes) {
        switch (why) {
            case FileCheck::Missing:
                return Fail("The file " + path + " does not exist.");
            case FileCheck::NotRegular:
                return Fail("The path " + path + " is not a file.");
            case FileCheck::TooLarge:
                return Fail("The file " + path + " is too large to load (the limit is " +
                            std::to_string(kMaxAudioFileBytes >> 20) + " MB).");
            default:
                return Fail("The file cannot be read: " + error + ".");
        }
    }
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                             bytes->size());
    return DecodeMp3Memory(data, std::filesystem::path(path).stem().string(), format);
}

}  // namespace engine::audio
