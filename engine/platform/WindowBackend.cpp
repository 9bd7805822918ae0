/*
 * Provides the windowed backend on SDL: a resizable window, a renderer with a software fallback,
 * and optional rumble. CreateWindowBackend returns an object only after Open has succeeded, so the
 * other methods can rely on the window, renderer and painter being there. Each frame is drawn with
 * the painter from BeginFrame and shown by EndFrame. Polled events go through the mapper, which
 * needs the window and drawable sizes kept current.
 */
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SdlEventMapper.h"
#include "UrlPolicy.h"
#include "engine/core/Log.h"
#include "engine/platform/Backend.h"

namespace engine {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

class WindowBackend final : public Backend {
public:
    // Also runs after a failed Open, so each step checks what was really created. The renderer is
    // destroyed before its window, and the subsystems are shut down after the things that use
    // them.
    ~WindowBackend() override {
        painter_.reset();  // its textures belong to the renderer
        if (haptic_) SDL_HapticClose(haptic_);
        if (hapticInit_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoInit_) SDL_QuitSubSystem(kSubsystems);
    }

    bool Open(const BackendOptions& o, std::string& error) {
        // Android delivers its back button as a key only when asked to.
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        // SDL reads this hint when a texture is created, so it is set before the painter exists.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        if (SDL_InitSubSystem(kSubsystems) != 0) return Fail("cannot start video: ", error);
        videoInit_ = true;
        // With high density allowed, the drawable can have more pixels than the window has points,
        // which is why the mapper is given both sizes.
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                   o.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return Fail("cannot open a window: ", error);
        const Uint32 vsync = o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
        if (!renderer_) {
            log::Warning(std::string("[Window] no accelerated renderer (") + SDL_GetError() +
                         "), drawing in software");
            // The fallback requests no vsync, whatever the options say.
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!renderer_) return Fail("cannot create a renderer: ", error);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        log::Info(std::string("[Window] renderer ") + (info.name ? info.name : "?") + " on " +
                  SDL_GetCurrentVideoDriver());
        painter_ = std::make_unique<Painter>(renderer_, o.fontPath);
        // Needs the renderer, since the pixel size is read from its output.
        RefreshMetrics();
        // Rumble is optional: its failure does not fail Open.
        OpenHaptic();
        return true;
    }

    bool IsHeadless() const override { return false; }

    void PollEvents(std::vector<InputEvent>& out) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // Must come before Map, which converts the new size and later pointer positions with
            // the refreshed scale.
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) RefreshMetrics();
            // After a device reset the old texture contents are gone, so the painter has to build
            // them again.
            if (e.type == SDL_RENDER_DEVICE_RESET) painter_->RecreateTextures();
            mapper_.Map(e, out);
        }
    }

    Painter* BeginFrame() override { return painter_.get(); }
    void EndFrame() override { SDL_RenderPresent(renderer_); }
    void RequestPicture() override {}  // a window draws every frame anyway

    int ScreenWidth() const override { return PixelSize().x; }
    int ScreenHeight() const override { return PixelSize().y; }

    void Vibrate(int milliseconds) override {
        if (!haptic_ ||
            SDL_HapticRumblePlay(haptic_, 0.75f, static_cast<Uint32>(std::max(milliseconds, 0))) != 0) {
            log::Debug("[Window] vibrate " + std::to_string(milliseconds) + " ms: no rumble device");
        }
    }

    bool OpenUrl(const std::string& url) override {
        if (!platform::IsOpenableUrl(url)) {
            log::Warning("[Window] refused to open an address that is not a plain http(s) one");
            return false;
        }
        if (SDL_OpenURL(url.c_str()) != 0) {
            log::Warning(std::string("[Window] cannot open a web page: ") + SDL_GetError());
            return false;
        }
        return true;
    }

private:
    struct Size {
        int x = 0, y = 0;
    };

    // Asked of SDL on each call, so the size follows a resize without a cached copy.
    Size PixelSize() const {
        Size s;
        SDL_GetRendererOutputSize(renderer_, &s.x, &s.y);
        return s;
    }

    void RefreshMetrics() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const Size px = PixelSize();
        mapper_.SetMetrics(w, h, px.x, px.y);
    }

    void OpenHaptic() {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
        // Remembered apart from the device, because the subsystem must be shut down even when no
        // device was opened.
        hapticInit_ = true;
        if (SDL_NumHaptics() <= 0) return;
        haptic_ = SDL_HapticOpen(0);
        // A device that cannot rumble is closed and set to null, so Vibrate has one thing to test
        // and the destructor does not close it twice.
        if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
            SDL_HapticClose(haptic_);
            haptic_ = nullptr;
        }
    }

    // Call it straight after the failing SDL call, before another one can replace the error text.
    // It returns false so that Open can return its result directly.
    bool Fail(const char* what, std::string& error) {
        error = std::string(what) + SDL_GetError();
        return false;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Haptic* haptic_ = nullptr;
    bool videoInit_ = false, hapticInit_ = false;
    std::unique_ptr<Painter> painter_;
    platform::SdlEventMapper mapper_;
};

}  // namespace

std::unique_ptr<Backend> CreateWindowBackend(const BackendOptions& options, std::string& error) {
    auto backend = std::make_unique<WindowBackend>();
    // On failure the error text is already filled in, and the destructor releases whatever Open
    // had created.
    if (!backend->Open(options, error)) return nullptr;
    return backend;
}

}  // namespace engine
