// Decoding goes through an mpg123 handle that reads from memory, so a file is read once, whole, and
// mpg123 may seek in it to find the gapless information and the exact length.
#include "engine/audio/Mp3Decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace engine::audio {
namespace {

constexpr std::uintmax_t kMaxFileBytes = 512u * 1024u * 1024u;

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

// Accept float output at every rate mpg123 knows, mono or stereo, so it never converts for us.
void AcceptFloatOutput(mpg123_handle* h) {
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
}

}  // namespace

DecodeResult DecodeMp3Memory(std::span<const std::uint8_t> bytes, std::string name) {
    if (bytes.empty()) return Fail("The file is empty.");
    InitLibraryOnce();

    int err = MPG123_OK;
    Handle h(mpg123_new(nullptr, &err));
    if (!h) return Fail(std::string("The MP3 decoder could not start: ") + mpg123_plain_strerror(err));
    mpg123_param(h.get(), MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
    AcceptFloatOutput(h.get());

    MemoryCursor cursor{bytes, 0};
    if (mpg123_replace_reader_handle(h.get(), ReadFromMemory, SeekInMemory, nullptr) != MPG123_OK ||
        mpg123_open_handle(h.get(), &cursor) != MPG123_OK)
        return Fail(std::string("The MP3 decoder could not open the data: ") + mpg123_strerror(h.get()));

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        (channels != 1 && channels != 2))
        return Fail("The file is not MP3 audio: no MPEG audio frames were found.");

    // The header's length (exact with a LAME/Xing header, else an estimate) only sizes the buffer;
    // the limit is checked on what really decodes, so a forged header cannot refuse a short file.
    const auto maxFrames = static_cast<std::int64_t>(kMaxDecodeSeconds * static_cast<double>(rate));
    const std::int64_t expected = std::min<std::int64_t>(mpg123_length(h.get()), maxFrames);

    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->sampleRate = static_cast<int>(rate);
    if (expected > 0) clip->samples.reserve(static_cast<std::size_t>(expected) * channels);

    std::vector<float> buffer(16384);
    for (;;) {
        size_t done = 0;
        const int rc = mpg123_read(h.get(), buffer.data(), buffer.size() * sizeof(float), &done);
        const std::size_t values = done / sizeof(float);
        clip->samples.insert(clip->samples.end(), buffer.begin(), buffer.begin() + values);
        if (clip->Frames() > maxFrames) return Fail("The audio is longer than 30 minutes and is not loaded.");
        if (rc == MPG123_OK) continue;
        if (rc == MPG123_NEW_FORMAT) {
            long r = 0;
            int c = 0, e = 0;
            mpg123_getformat(h.get(), &r, &c, &e);
            if (r == rate && c == channels) continue;
            break;  // a stream that changes format midway keeps the part before the change
        }
        break;  // MPG123_DONE, or damage that mpg123 cannot resync past: keep what decoded
    }
    // Only whole frames: a damaged tail may end between the channels of a frame.
    clip->samples.resize(static_cast<std::size_t>(clip->Frames()) * channels);
    if (clip->samples.empty()) return Fail("The file is not MP3 audio: nothing could be decoded.");
    return DecodeResult{std::move(clip), {}};
}

DecodeResult DecodeMp3File(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path fsPath(path);
    const auto status = std::filesystem::status(fsPath, ec);
    if (ec || !std::filesystem::exists(status)) return Fail("The file " + path + " does not exist.");
    if (!std::filesystem::is_regular_file(status)) return Fail("The path " + path + " is not a file.");
    const auto size = std::filesystem::file_size(fsPath, ec);
    if (ec) return Fail("The file " + path + " cannot be read.");
    if (size > kMaxFileBytes) return Fail("The file " + path + " is too large to load.");

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(fsPath, std::ios::binary);
    if (!in) return Fail("The file " + path + " cannot be opened.");
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return Fail("The file " + path + " cannot be read.");
    return DecodeMp3Memory(bytes, fsPath.stem().string());
}

}  // namespace engine::audio
