#pragma once
// Draws the loaded scenes each frame: the main camera's background, world renderers by
// sortingOrder, then every canvas. Also routes taps to buttons of the interface.
#include "engine/loop/Engine.h"

namespace engine {

class UIButton;

class GraphicsSystem : public System {
public:
    // Registers the one graphics system with the engine (idempotent).
    static GraphicsSystem& Install();
    void Draw(Painter& painter) override;
    // Presses and clicks on buttons, right after the frame's input.
    void AfterInput() override;
    // The topmost interactable button under a pixel point (top-left origin), or nullptr.
    UIButton* ButtonAt(Vec2 pixel) const;
    // True when the last pointer press of this frame landed on an interface element (so gameplay
    // input can ignore it).
    bool PointerOverUI() const { return pointerOverUI_; }

private:
    bool pointerOverUI_ = false;
};

}  // namespace engine
