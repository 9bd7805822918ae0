/*
 * Keeps the settings and device hooks the game asks its platform for, in the platform state of the
 * engine core. The setters store what the host supplies and the getters hand it back; vibration
 * and opening links go through hooks that may be unset.
 */
#include "engine/core/Platform.h"

#include <cstdlib>

#include "CoreState.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
detail::PlatformState& P() { return detail::Core().platform; }
}  // namespace

const std::string& Platform::PersistentDataPath() { return P().dataPath; }
// Trailing slashes are dropped so that names can be joined with one: "/data//" becomes "/data",
// while "/" stays.
void Platform::SetPersistentDataPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    P().dataPath = std::move(path);
}

// XDG_DATA_HOME comes before HOME, and a variable that is set but empty counts as unset.
std::string Platform::DefaultDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/ravlune";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/ravlune";
    return "./ravlune-data";
}

PlatformCode Platform::Code() { return P().code; }
void Platform::SetCode(PlatformCode code) { P().code = code; }
int Platform::ScreenWidth() { return P().width; }
int Platform::ScreenHeight() { return P().height; }
void Platform::SetScreenSize(int width, int height) {
    P().width = width;
    P().height = height;
}
int Platform::TargetFrameRate() { return P().targetFps; }
void Platform::SetTargetFrameRate(int fps) { P().targetFps = fps; }

void Platform::Vibrate() {
    if (P().vibrate) P().vibrate(400);
}
// Without a hook the address is just logged, and false tells the caller that nothing was opened.
bool Platform::OpenURL(const std::string& url) {
    if (P().openUrl) return P().openUrl(url);
    log::Info("Open URL: " + url);
    return false;
}
void Platform::SetDeviceHooks(std::function<void(int)> vibrate,
                              std::function<bool(const std::string&)> openUrl) {
    P().vibrate = std::move(vibrate);
    P().openUrl = std::move(openUrl);
}

int Platform::QualityLevel() { return P().quality; }
// Clamped to 0..2, so 5 becomes 2 and -1 becomes 0. The second argument is ignored.
void Platform::SetQualityLevel(int level, bool) { P().quality = level < 0 ? 0 : (level > 2 ? 2 : level); }
int Platform::GraphicsMemorySize() { return P().graphicsMemory; }
void Platform::SetGraphicsMemorySize(int mb) { P().graphicsMemory = mb; }
bool Platform::IsHeadless() { return P().headless; }
void Platform::SetHeadless(bool headless) { P().headless = headless; }

}  // namespace engine
