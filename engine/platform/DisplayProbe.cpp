#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/platform/Backend.h"

namespace engine {

namespace {
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && v[0] != '\0';
}

bool IsFakeDriver(const char* name) {
    return name == nullptr || std::strcmp(name, "dummy") == 0 || std::strcmp(name, "offscreen") == 0;
}

bool Probe() {
    // Without a display variable SDL would only find a fake driver (or try the console), so
    // the answer is known without starting video at all.
    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) return false;
    if (IsFakeDriver(std::getenv("SDL_VIDEODRIVER")) && EnvSet("SDL_VIDEODRIVER")) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool real = !IsFakeDriver(SDL_GetCurrentVideoDriver());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}
}  // namespace

bool DisplayAvailable() {
    // The display does not come and go while the program runs; ask once.
    static std::once_flag once;
    static bool available = false;
    std::call_once(once, [] { available = Probe(); });
    return available;
}

}  // namespace engine
