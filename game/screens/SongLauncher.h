#pragma once
// Makes a song of the database current and opens its gameplay scene, as a song item and the
// loading screen do: the song's audio and chart are loaded first. Downloadable songs must be in
// the data folder (cached) or in `contentDir`, the content server's folder.
#include <functional>
#include <string>

class SongLauncher {
public:
    // Calls onError with a message when the song cannot be started.
    static void Start(const std::string& songId, const std::string& contentDir,
                      std::function<void(std::string)> onError);
};
