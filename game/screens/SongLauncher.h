#pragma once
// Makes a song of the database current and opens the loading screen over the current scene, as a
// song item does: the screen fetches the song's files when they are not cached, loads them and
// opens its gameplay scene.
#include <functional>
#include <string>

class SongLauncher {
public:
    // Calls onError with a message when the song cannot be started (unknown song, or the loading
    // screen failed: a download error, a chart that does not load).
    static void Start(const std::string& songId, std::function<void(std::string)> onError);
    // The same; `contentDir` is no longer read (songs come from the content server through the
    // downloader). Kept for the callers that still pass a folder.
    static void Start(const std::string& songId, const std::string& contentDir,
                      std::function<void(std::string)> onError);
};
