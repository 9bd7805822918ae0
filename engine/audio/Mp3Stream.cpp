// Decoding goes through an mpg123 handle that reads from memory, so a file is read once, whole, and
// mpg123 may seek in it to count the frames, find the gapless information and the exact length.
#include "engine/audio/Mp3Stream.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "StreamSniff.h"
#include "engine/audio/DecodeLimits.h"

namespace engine::audio {
namespace {

// Junk tolerated in any stream besides its frames: the Xing/LAME information frame (which mpg123
// reads but does not report as decoded) and a little padding or damage.
constexpr std::size_t kJunkSlackBytes = 4096;
// What counting frames gives beyond the gapless length: the encoder's delay and padding (under
// four frames of 1152); the exact limit is applied to what decodes.
constexpr std::int64_t kUntrimmedSamples = 4 * 1152;

const char* const kTooLong = "The audio is longer than 30 minutes and is not loaded.";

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

Handle OpenHandle(MemoryCursor& cursor, SampleFormat format, std::string& error, bool gapless = true) {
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
    Handle h = OpenHandle(cursor, format, error, false);
    if (!h || mpg123_scan(h.get()) != MPG123_OK) return -1;
    return mpg123_length(h.get());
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

struct Mp3Stream::Impl {
    MemoryCursor cursor;
    Handle handle;
    SampleFormat format = SampleFormat::Float32;
    int channels = 0;
    long rate = 0;
    std::int64_t expected = 0;
    std::int64_t maxFrames = 0;
    std::int64_t frames = 0;
    std::size_t trailingTags = 0;
    FrameAccount account;
    bool formatChanged = false;
    bool tooLong = false;
    bool ended = false;
};

Mp3Stream::Mp3Stream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Mp3Stream::~Mp3Stream() = default;

std::unique_ptr<Mp3Stream> Mp3Stream::Open(std::span<const std::uint8_t> bytes, SampleFormat format,
                                           std::string& error) {
    if (bytes.empty()) {
        error = "The file is empty.";
        return nullptr;
    }
    // mpg123 hunts for frames in anything; in a WAV's samples it finds a few that look right.
    if (const std::string_view kind = ForeignContainer(bytes); !kind.empty()) {
        error = "The file is not MP3 audio: it is " + std::string(kind) + ".";
        return nullptr;
    }
    InitLibraryOnce();

    auto m = std::make_unique<Impl>();
    m->cursor = MemoryCursor{bytes, 0};
    m->format = format;
    // The handle reads through the cursor, which stays where it is with the Impl on the heap.
    m->handle = OpenHandle(m->cursor, format, error);
    if (!m->handle) return nullptr;

    int encoding = 0;
    if (mpg123_getformat(m->handle.get(), &m->rate, &m->channels, &encoding) != MPG123_OK || m->rate <= 0 ||
        (m->channels != 1 && m->channels != 2)) {
        error = "The file is not MP3 audio: no MPEG audio frames were found.";
        return nullptr;
    }

    // Refused before its audio is decoded when the frames are too many; counted from every frame
    // header, not taken from the Xing header's claim, which a forged file could inflate.
    m->maxFrames = static_cast<std::int64_t>(kMaxDecodeSeconds * static_cast<double>(m->rate));
    const std::int64_t counted = CountSamples(bytes, format);
    if (counted > m->maxFrames + kUntrimmedSamples) {
        error = kTooLong;
        return nullptr;
    }
    // The header's exact length, if it is no more than there is.
    m->expected = mpg123_length(m->handle.get());
    if (counted >= 0 && (m->expected <= 0 || m->expected > counted)) m->expected = counted;
    m->expected = std::max<std::int64_t>(0, m->expected);

    // mpg123 skips the tags itself; the frames begin after them.
    const TagExtent tags = FindTags(bytes);
    m->account.end = tags.leading;
    m->trailingTags = tags.trailing;
    return std::unique_ptr<Mp3Stream>(new Mp3Stream(std::move(m)));
}

int Mp3Stream::Channels() const { return impl_->channels; }
int Mp3Stream::SampleRate() const { return static_cast<int>(impl_->rate); }
std::int64_t Mp3Stream::ExpectedFrames() const { return impl_->expected; }
std::int64_t Mp3Stream::Frames() const { return impl_->frames; }

std::span<const unsigned char> Mp3Stream::NextBytes() {
    Impl& m = *impl_;
    mpg123_handle* h = m.handle.get();
    const std::size_t frameBytes =
        static_cast<std::size_t>(m.channels) * (m.format == SampleFormat::Int16 ? 2u : 4u);
    while (!m.ended) {
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        size_t done = 0;
        const int rc = mpg123_decode_frame(h, &frameNumber, &audio, &done);
        if (rc == MPG123_OK) {
            mpg123_frameinfo info{};
            if (mpg123_info(h, &info) == MPG123_OK) m.account.Add(mpg123_framepos(h), info.framesize);
            if (m.formatChanged) continue;  // only looked at, so that the whole file is accounted for
            // Only whole frames: a damaged tail may end between the channels of a frame.
            const std::size_t whole = done / frameBytes;
            if (whole == 0) continue;
            m.frames += static_cast<std::int64_t>(whole);
            // Still checked on what decodes: the scan may have failed.
            if (m.frames > m.maxFrames) {
                m.tooLong = true;
                m.ended = true;
                break;
            }
            return {audio, whole * frameBytes};
        }
        if (rc == MPG123_NEW_FORMAT) {
            long r = 0;
            int c = 0, e = 0;
            mpg123_getformat(h, &r, &c, &e);
            // A stream that changes format midway keeps the part before the change. The rest is read
            // on: that it is frames too, and not the chance frame sync of other data, is checked in
            // the verdict.
            if (r != m.rate || c != m.channels) m.formatChanged = true;
            continue;
        }
        m.ended = true;  // MPG123_DONE, or damage that mpg123 cannot resync past: keep what decoded
    }
    return {};
}

std::span<const float> Mp3Stream::NextFloat() {
    if (impl_->format != SampleFormat::Float32) return {};
    const std::span<const unsigned char> bytes = NextBytes();
    // mpg123's output buffer is aligned for its own float and SIMD writes.
    return {reinterpret_cast<const float*>(bytes.data()), bytes.size() / sizeof(float)};
}

std::span<const std::int16_t> Mp3Stream::NextInt16() {
    if (impl_->format != SampleFormat::Int16) return {};
    const std::span<const unsigned char> bytes = NextBytes();
    return {reinterpret_cast<const std::int16_t*>(bytes.data()), bytes.size() / sizeof(std::int16_t)};
}

std::string Mp3Stream::Verdict() const {
    const Impl& m = *impl_;
    if (m.tooLong) return kTooLong;
    if (m.frames == 0) return "The file is not MP3 audio: nothing could be decoded.";
    // A real stream is frame after frame. What a stray sync in other data yields is a few frames
    // among skipped bytes, or a few frames and then nothing mpg123 can follow.
    const std::size_t audioEnd = m.cursor.bytes.size() - m.trailingTags;
    std::size_t undecoded = m.account.junkBytes;
    if (audioEnd > m.account.end) undecoded += audioEnd - m.account.end;
    if (undecoded > m.account.frameBytes + kJunkSlackBytes)
        return "The file is not MP3 audio: most of its data is not MPEG audio frames.";
    return {};
}

}  // namespace engine::audio
