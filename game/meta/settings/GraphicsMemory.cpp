/*
 * Asks the OpenGL driver for its memory first and takes the platform's figure when that gives
 * nothing above zero.
 */
#include "meta/settings/GraphicsMemory.h"

#include <SDL.h>

#include "engine/core/Platform.h"

namespace Ravlune::Graphics {

namespace {
// Enumerants of the two extensions (values in kilobytes).
constexpr unsigned kNvxDedicatedVidmem = 0x9047;    // GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX
constexpr unsigned kAtiTextureFreeMemory = 0x87FC;  // TEXTURE_FREE_MEMORY_ATI: 4 values, [0] = free
using GetIntegerv = void (*)(unsigned, int*);
}  // namespace

int DriverGraphicsMemoryMegabytes() {
    // The GL queries below need a current context, so every case without one ends here with 0.
    if (engine::Platform::IsHeadless() || !SDL_WasInit(SDL_INIT_VIDEO) || !SDL_GL_GetCurrentContext())
        return 0;
    auto get = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
    if (!get) return 0;
    // Four slots because the ATI query writes four integers; the zeros stand when neither
    // extension is there.
    int values[4] = {0, 0, 0, 0};
    if (SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info"))
        get(kNvxDedicatedVidmem, values);
    else if (SDL_GL_ExtensionSupported("GL_ATI_meminfo"))
        get(kAtiTextureFreeMemory, values);
    // Kilobytes to megabytes, rounded down: 2097152 gives 2048.
    return values[0] > 0 ? values[0] / 1024 : 0;
}

int GraphicsMemoryMegabytes() {
    if (int mb = DriverGraphicsMemoryMegabytes(); mb > 0) return mb;
    return engine::Platform::GraphicsMemorySize();
}

}  // namespace Ravlune::Graphics
