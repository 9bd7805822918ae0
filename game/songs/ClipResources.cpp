#include "songs/ClipResources.h"

#include <map>
#include <memory>

#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Resources.h"

namespace {
// Keyed by file path, so a test that switches the resource folder never gets another folder's clip.
std::map<std::string, std::weak_ptr<const engine::audio::AudioClip>>& Cache() {
    static std::map<std::string, std::weak_ptr<const engine::audio::AudioClip>> cache;
    return cache;
}

bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

std::string ResolveClipResource(std::string_view name) {
    if (name.empty() || !engine::Resources::IsSafeName(name)) return {};
    return engine::Resources::Resolve(name, {".wav", ".mp3"});
}

engine::audio::DecodeResult LoadClipResource(std::string_view name) {
    std::string path = ResolveClipResource(name);
    if (path.empty()) return {nullptr, "No audio resource named \"" + std::string(name) + "\""};
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) {
        if (auto clip = it->second.lock()) return {clip, {}};
    }
    // MP3 resources are songs: kept as 16-bit, half the memory of float, for playback only.
    engine::audio::DecodeResult r =
        EndsWith(path, ".wav") ? engine::audio::LoadWavFile(path)
                               : engine::audio::DecodeMp3File(path, engine::audio::SampleFormat::Int16);
    if (r.Ok()) cache[path] = r.clip;
    return r;
}
