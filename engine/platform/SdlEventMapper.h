#pragma once
// Turns SDL events into the engine's input events: the mouse's left button is pointer 0, touch
// fingers are pointers 1..n, and window focus changes become one Pause/Resume pair.
#include <SDL_events.h>

#include <vector>

#include "engine/platform/Backend.h"

namespace engine::platform {

class SdlEventMapper {
public:
    // Window size in points (what mouse and window events report) and the drawable size in
    // pixels (what the painter draws on); they differ on high-density screens.
    void SetMetrics(int windowW, int windowH, int pixelW, int pixelH);
    void Map(const SDL_Event& e, std::vector<InputEvent>& out);

    bool Paused() const { return paused_; }

private:
    static constexpr int kMaxFingers = 10;

    Vec2 FromWindow(float x, float y) const { return {x * scaleX_, y * scaleY_}; }
    Vec2 FromTouch(float nx, float ny) const { return {nx * pixelW_, ny * pixelH_}; }
    int FingerSlot(SDL_FingerID id) const;
    void MapWindow(const SDL_WindowEvent& w, std::vector<InputEvent>& out);
    void SetPaused(bool paused, std::vector<InputEvent>& out);

    float scaleX_ = 1, scaleY_ = 1;
    float pixelW_ = 540, pixelH_ = 960;
    bool mouseDown_ = false;
    Vec2 mouseAt_;
    bool paused_ = false;
    SDL_FingerID fingers_[kMaxFingers] = {};  // pointer id - 1
    bool fingerUsed_[kMaxFingers] = {};
};

}  // namespace engine::platform
