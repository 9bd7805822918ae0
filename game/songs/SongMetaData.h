#pragma once
// Song id -> the song's audio file name (FileName + FileExtension), and the load of a song's audio
// into the catalogue: from the game's resources when they hold it, else from the data folder.
#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.h"

class SongMetaData {
public:
    const std::map<std::string, std::string>& SoundTracks() const { return soundTracks_; }

    // Sets the file name of `id` (adds or replaces).
    void Add(const std::string& id, const std::string& path);
    // Loads the audio of song `id` into AudioManager::Song. A resource song is loaded before this
    // returns and OnLoaded is called at once; a data-folder file loads in a routine on `host`.
    // An unknown id does nothing.
    void LoadSong(const std::string& id, engine::Component& host, std::function<void()> OnLoaded,
                  std::function<void()> OnFailed);

    // The resource name of a song's audio: "Audio/Songs/" + the file name up to its first dot.
    static std::string ResourceNameFor(const std::string& fileName);

private:
    std::map<std::string, std::string> soundTracks_;
};
