#pragma once
// Turns a song's audio file into a clip and hands it to the catalogue (AudioManager::Song): files in
// the data folder (downloaded songs) and files anywhere on the device (the player's own songs). A
// load runs as a routine on its host component and ends with it; callers make a new SongStorage for
// each load.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "songs/AudioFileRequest.h"

namespace sdk::audioimport {
class AudioImporter;
}

class SongStorage {
public:
    static constexpr std::string_view ExtensionMp3 = ".mp3";
    static constexpr std::string_view ExtensionLevelData = ".bin";
    // The name of every clip loaded from the data folder.
    static constexpr std::string_view FileName = "song.mp3";

    // The data folder with a trailing "/", as a path and as a file:// URL.
    static std::string LocalPathRaw();
    static std::string LocalPath();
    // True when `fileName` names a file directly inside a folder: not empty, no separator, no NUL,
    // not "." or "..". Names from the song database go through this before they become paths.
    static bool IsPlainFileName(std::string_view fileName);

    using Done = std::function<void()>;
    using Failed = std::function<void()>;
    using FailedWithMessage = std::function<void(std::string)>;

    // Loads `fileName` from the data folder on `host`; the clip is named song.mp3.
    void GetAudioClip(engine::Component& host, std::string fileName, Done OnLoaded, Failed OnFailed);
    // Imports the file at the full path `path` with `importer` on `host`. Clips below 44100 Hz are
    // refused with the importer's sample-rate message; others are named after the file.
    void GetExternalAudioClip(engine::Component& host,
                              std::shared_ptr<sdk::audioimport::AudioImporter> importer, std::string path,
                              Done OnLoaded, FailedWithMessage OnFailed);
    // Starts loading path + fileName (a URL) in the background.
    static std::shared_ptr<AudioFileRequest> GetAudioFromFile(const std::string& path,
                                                              const std::string& fileName);

    // The content server's address of a song's audio (".mp3") or chart (".bin"): the primary tree
    // when a light probe of it succeeds, else the mirror; "" when no content address is set.
    // Blocks for at most the probe's short time-out.
    static std::string GetSong(const std::string& name);
    static std::string GetLevel(const std::string& name);

    // The last clip this object loaded.
    engine::audio::ClipPtr tempClip() const { return *last_; }

private:
    std::shared_ptr<engine::audio::ClipPtr> last_ = std::make_shared<engine::audio::ClipPtr>();
};
