#pragma once
// Constants computed once from the platform.
#include <string>

class GameConfig {
public:
    // The root of the device's shared storage, with a trailing separator. On a device whose data
    // path contains "Android" it is the path cut just before it; on the desktop it is the user's
    // music folder (XDG music directory, else the home folder), overridable by the setting
    // "SharedStorageRoot".
    static const std::string& ANDROID_EXTERNAL_STORAGE();
    // The rule itself, for a given data path and desktop fallback.
    static std::string SharedStorageRoot(const std::string& dataPath, const std::string& desktopRoot);
    static std::string DesktopMusicFolder();
};
