/*
 * Translates SDL events one at a time, appending zero or more engine events to the caller's list.
 * Mouse positions are scaled from window points to pixels, while touch positions, which SDL
 * reports as fractions of the window, are multiplied by the pixel size; both depend on the last
 * SetMetrics call. Pressed state is kept for the mouse and for each finger slot, so a move or
 * release without a matching press is dropped. Focus, minimise and app background events share one
 * paused flag.
 */
#include "SdlEventMapper.h"

#include <SDL_touch.h>

#include <cmath>

namespace engine::platform {

using Kind = InputEvent::Kind;

void SdlEventMapper::SetMetrics(int windowW, int windowH, int pixelW, int pixelH) {
    // A non-positive size keeps the previous scale and avoids a division by zero. A 540x960 window
    // with a 1080x1920 drawable gives a scale of 2, so a click at (100, 50) becomes (200, 100).
    if (windowW <= 0 || windowH <= 0 || pixelW <= 0 || pixelH <= 0) return;
    scaleX_ = static_cast<float>(pixelW) / static_cast<float>(windowW);
    scaleY_ = static_cast<float>(pixelH) / static_cast<float>(windowH);
    pixelW_ = static_cast<float>(pixelW);
    pixelH_ = static_cast<float>(pixelH);
}

int SdlEventMapper::FingerSlot(SDL_FingerID id) const {
    for (int i = 0; i < kMaxFingers; ++i) {
        // A released slot keeps its old id, so the used flag must be checked as well.
        if (fingerUsed_[i] && fingers_[i] == id) return i;
    }
    return -1;
}

void SdlEventMapper::SetPaused(bool paused, std::vector<InputEvent>& out) {
    if (paused == paused_) return;  // minimising also loses focus: one Pause, not two
    paused_ = paused;
    if (paused && mouseDown_) {
        // The button-up may never arrive once focus has gone; end the drag here.
        mouseDown_ = false;
        // Sent before Pause, at the last known position.
        out.push_back({Kind::PointerUp, 0, mouseAt_, 0});
    }
    out.push_back({paused ? Kind::Pause : Kind::Resume, 0, {}, 0});
}

void SdlEventMapper::MapWindow(const SDL_WindowEvent& w, std::vector<InputEvent>& out) {
    switch (w.event) {
        // Uses the current scale, so the metrics must be refreshed before this event is mapped if
        // the pixel density changed.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // data1/data2 are points; the painter works in pixels.
            pixelW_ = std::round(static_cast<float>(w.data1) * scaleX_);
            pixelH_ = std::round(static_cast<float>(w.data2) * scaleY_);
            out.push_back({Kind::Resized, 0, {pixelW_, pixelH_}, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            SetPaused(true, out);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            SetPaused(false, out);
            break;
        default:
            break;
    }
}

void SdlEventMapper::Map(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Touches also arrive as mouse events marked SDL_TOUCH_MOUSEID; the finger events count.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            mouseAt_ = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            out.push_back({Kind::PointerDown, 0, mouseAt_, 0});
            break;
        case SDL_MOUSEMOTION:
            // Motion counts only during a drag; hovering produces no events.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            mouseAt_ = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            out.push_back({Kind::PointerMove, 0, mouseAt_, 0});
            break;
        case SDL_MOUSEBUTTONUP:
            // If a pause already ended the drag, the late button-up is dropped here, so there is
            // no second PointerUp.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            mouseDown_ = false;
            mouseAt_ = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            out.push_back({Kind::PointerUp, 0, mouseAt_, 0});
            break;
        case SDL_FINGERDOWN: {
            // Skips touches that SDL makes up from the mouse, and a second press of a finger
            // already tracked.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || FingerSlot(e.tfinger.fingerId) >= 0) break;
            // Takes the lowest free slot, so pointer ids are reused: with fingers 1 and 2 down,
            // lifting 1 makes the next touch pointer 1 again.
            int slot = 0;
            while (slot < kMaxFingers && fingerUsed_[slot]) ++slot;
            if (slot == kMaxFingers) break;  // more fingers than anyone plays with
            fingerUsed_[slot] = true;
            fingers_[slot] = e.tfinger.fingerId;
            out.push_back({Kind::PointerDown, slot + 1, FromTouch(e.tfinger.x, e.tfinger.y), 0});
            break;
        }
        case SDL_FINGERMOTION: {
            const int slot = FingerSlot(e.tfinger.fingerId);
            if (slot < 0) break;
            out.push_back({Kind::PointerMove, slot + 1, FromTouch(e.tfinger.x, e.tfinger.y), 0});
            break;
        }
        case SDL_FINGERUP: {
            const int slot = FingerSlot(e.tfinger.fingerId);
            // A finger that found no free slot was never announced, so its release is ignored too.
            if (slot < 0) break;
            fingerUsed_[slot] = false;
            out.push_back({Kind::PointerUp, slot + 1, FromTouch(e.tfinger.x, e.tfinger.y), 0});
            break;
        }
        case SDL_KEYDOWN:
            if (e.key.repeat) break;  // a held key is one press
            // Escape stands in for Android's back button on a desktop keyboard.
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                out.push_back({Kind::BackKey, 0, {}, e.key.keysym.sym});
            } else {
                out.push_back({Kind::KeyDown, 0, {}, e.key.keysym.sym});
            }
            break;
        case SDL_QUIT:
            out.push_back({Kind::Quit, 0, {}, 0});
            break;
        case SDL_WINDOWEVENT:
            MapWindow(e.window, out);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            SetPaused(true, out);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetPaused(false, out);
            break;
        default:
            break;
    }
}

}  // namespace engine::platform
