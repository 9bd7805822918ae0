#include "songs/AudioFileRequest.h"

#include <cctype>
#include <span>

#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Resources.h"

namespace {
constexpr std::string_view kFileScheme = "file://";

bool EndsWithWav(const std::string& path) {
    // A shorter name would make size() - 4 wrap around and substr throw.
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".wav";
}

// LoadWavFile names the clip after its file; this gives it the requested name.
engine::audio::ClipPtr Renamed(const engine::audio::ClipPtr& clip, const std::string& name) {
    auto copy = std::make_shared<engine::audio::AudioClip>(*clip);
    copy->name = name;
    return copy;
}
}  // namespace

std::shared_ptr<AudioFileRequest> AudioFileRequest::Start(std::string url, std::string clipName) {
    std::shared_ptr<AudioFileRequest> request(new AudioFileRequest(std::move(url), std::move(clipName)));
    // Counted before the thread exists, so the decrement in Run cannot come first and take the
    // count below zero.
    inFlight_.fetch_add(1, std::memory_order_acq_rel);
    // The thread gets a raw pointer, kept valid by the join in the destructor. If it held the last
    // shared_ptr instead, the destructor would run on the worker and try to join itself.
    request->worker_ = std::thread([r = request.get()] { r->Run(); });
    return request;
}

AudioFileRequest::AudioFileRequest(std::string url, std::string clipName)
    : url_(std::move(url)), clipName_(std::move(clipName)) {}

AudioFileRequest::~AudioFileRequest() {
    if (worker_.joinable()) worker_.join();
}

const std::string& AudioFileRequest::Error() const {
    static const std::string none;
    return IsDone() ? error_ : none;
}

engine::audio::ClipPtr AudioFileRequest::Clip() const { return IsDone() ? clip_ : nullptr; }

std::string AudioFileRequest::PathOfFileUrl(const std::string& url) {
    if (url.compare(0, kFileScheme.size(), kFileScheme) != 0) return {};
    std::string path = url.substr(kFileScheme.size());
    if (path.find('\0') != std::string::npos) return {};
    return path;
}

void AudioFileRequest::Run() {
    std::string path = PathOfFileUrl(url_);
    if (path.empty()) {
        error_ = "Only file:// addresses can be loaded: " + url_;
    } else {
        // The path may name anything the player picked: only a regular file of a song's size is
        // read (a folder, FIFO or device is refused, never waited on or read without end).
        std::string why;
        engine::FileCheck kind = engine::FileCheck::Ok;
        if (EndsWithWav(path)) {
            kind = engine::CheckRegularFile(path, kMaxFileBytes, &why);
            if (kind == engine::FileCheck::Ok) {
                engine::audio::DecodeResult r = engine::audio::LoadWavFile(path);
                if (r.Ok())
                    clip_ = Renamed(r.clip, clipName_);
                else
                    error_ = r.error;
            }
        } else if (auto bytes = engine::ReadRegularFile(path, kMaxFileBytes, &why, &kind)) {
            const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                                     bytes->size());
            engine::audio::DecodeResult r = engine::audio::DecodeMp3Memory(data, clipName_);
            if (r.Ok())
                clip_ = r.clip;
            else
                error_ = r.error;
        }
        // Decoding does not touch kind, so a decoder's own message in error_ survives this chain.
        if (kind == engine::FileCheck::Missing)
            error_ = "No such file: " + path;
        else if (kind == engine::FileCheck::TooLarge)
            error_ = "The file is too large to be a song: " + why;
        else if (kind != engine::FileCheck::Ok)
            error_ = "The file could not be read: " + why;
    }
    // Results must be written before this store. The count drops after it, so whoever sees this
    // load leave the count also sees IsDone() true.
    done_.store(true, std::memory_order_release);
    inFlight_.fetch_sub(1, std::memory_order_acq_rel);
}
