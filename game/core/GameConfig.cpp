/*
 * Works out the shared storage folder from the platform's data path, with a setting or the user's
 * music folder as the fallback. ANDROID_EXTERNAL_STORAGE chooses the fallback, and
 * SharedStorageRoot makes the cut and adds the separator.
 */
#include "core/GameConfig.h"

#include <cstdlib>
#include <sstream>

#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"

// A data path of /storage/0/Android/data/files gives /storage/0/, cut at the first match. An empty
// root stays empty and gets no separator.
std::string GameConfig::SharedStorageRoot(const std::string& dataPath, const std::string& desktopRoot) {
    auto pos = dataPath.find("Android");
    std::string root = pos != std::string::npos ? dataPath.substr(0, pos) : desktopRoot;
    if (!root.empty() && root.back() != '/') root += '/';
    return root;
}

// $XDG_MUSIC_DIR from the environment or ~/.config/user-dirs.dirs, else the home folder.
std::string GameConfig::DesktopMusicFolder() {
    const char* home = std::getenv("HOME");
    std::string homeDir = home ? home : "/";
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("XDG_MUSIC_DIR"); env && *env) return env;
    const char* cfg = std::getenv("XDG_CONFIG_HOME");
    std::string dirs = (cfg && *cfg ? std::string(cfg) : homeDir + "/.config") + "/user-dirs.dirs";
    // A user's settings file of a few lines: anything that is not a small regular file is ignored.
    constexpr std::uint64_t kMaxUserDirsBytes = 64u << 10;
    std::istringstream in(engine::ReadRegularFile(dirs, kMaxUserDirsBytes).value_or(std::string()));
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_MUSIC_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With a home of /home/me, $HOME/Music becomes /home/me/Music; the 5 is the length of
        // $HOME.
        if (value.rfind("$HOME", 0) == 0) value = homeDir + value.substr(5);
        return value;
    }
    return homeDir;
}

const std::string& GameConfig::ANDROID_EXTERNAL_STORAGE() {
    // Computed on the first call, so a later change of the setting has no effect in this process.
    static const std::string value = [] {
        std::string desktop = engine::Settings::GetString("SharedStorageRoot", "");
        if (desktop.empty()) desktop = DesktopMusicFolder();
        return SharedStorageRoot(engine::Platform::PersistentDataPath(), desktop);
    }();
    return value;
}
