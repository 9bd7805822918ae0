/*
 * Runs the engine's backend without a window: input comes from a queue that callers fill, and the
 * picture goes into a memory surface. Drawing happens only on request: RequestPicture sets a flag,
 * the next BeginFrame hands out the painter, and EndFrame flushes and clears the flag. Vibrations
 * and accepted addresses are recorded for later inspection instead of reaching the system.
 */
#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "UrlPolicy.h"
#include "engine/core/Log.h"
#include "engine/platform/Backend.h"

namespace engine {

// A software renderer drawing into a memory surface: the same painter as a window, no video
// driver, so it runs on machines without a display.
struct HeadlessBackend::Impl {
    int width = 540, height = 960;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Painter> painter;
    bool pictureRequested = false;

    std::mutex queueMutex;  // scripted input may come from a test's own thread
    std::vector<InputEvent> queue;

    int vibrations = 0;
    std::vector<std::string> urls;
};

HeadlessBackend::HeadlessBackend(const BackendOptions& options) : impl_(std::make_unique<Impl>()) {
    // At least one pixel each way, so a zero or negative option still gives a valid surface size.
    impl_->width = std::max(options.width, 1);
    impl_->height = std::max(options.height, 1);
    impl_->surface =
        SDL_CreateRGBSurfaceWithFormat(0, impl_->width, impl_->height, 32, SDL_PIXELFORMAT_RGBA32);
    if (impl_->surface) impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
    if (impl_->renderer) {
        impl_->painter = std::make_unique<Painter>(impl_->renderer, options.fontPath);
        impl_->painter->SetTargetSurface(impl_->surface);
    } else {
        log::Error(std::string("[Headless] cannot create the picture surface: ") + SDL_GetError());
    }
}

HeadlessBackend::~HeadlessBackend() {
    impl_->painter.reset();  // its textures belong to the renderer
    // The renderer draws into the surface, so it goes first.
    if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
    if (impl_->surface) SDL_FreeSurface(impl_->surface);
}

void HeadlessBackend::PushEvent(const InputEvent& e) {
    std::lock_guard lock(impl_->queueMutex);
    impl_->queue.push_back(e);
}

// Appends to the caller's list and empties the queue under one lock, so an event pushed meanwhile
// is delivered by the next poll, neither lost nor repeated.
void HeadlessBackend::PollEvents(std::vector<InputEvent>& out) {
    std::lock_guard lock(impl_->queueMutex);
    out.insert(out.end(), impl_->queue.begin(), impl_->queue.end());
    impl_->queue.clear();
}

// Null means there is nothing to draw this frame; it is also the result when the constructor could
// not create a renderer.
Painter* HeadlessBackend::BeginFrame() { return impl_->pictureRequested ? impl_->painter.get() : nullptr; }

void HeadlessBackend::EndFrame() {
    // SDL may batch draw commands, so the surface is complete only after a flush.
    if (impl_->pictureRequested && impl_->renderer) SDL_RenderFlush(impl_->renderer);
    impl_->pictureRequested = false;  // the picture stays in the surface until the next one
}

void HeadlessBackend::RequestPicture() { impl_->pictureRequested = true; }

int HeadlessBackend::ScreenWidth() const { return impl_->width; }
int HeadlessBackend::ScreenHeight() const { return impl_->height; }

void HeadlessBackend::Vibrate(int milliseconds) {
    ++impl_->vibrations;
    log::Debug("[Headless] vibrate " + std::to_string(milliseconds) + " ms");
}

bool HeadlessBackend::OpenUrl(const std::string& url) {
    if (!platform::IsOpenableUrl(url)) {
        log::Warning("[Headless] refused to open an address that is not a plain http(s) one");
        return false;
    }
    // Only addresses that pass the policy are recorded; none is opened.
    impl_->urls.push_back(url);
    return true;
}

int HeadlessBackend::VibrationCount() const { return impl_->vibrations; }
const std::vector<std::string>& HeadlessBackend::OpenedUrls() const { return impl_->urls; }

}  // namespace engine
