#pragma once
// Touch, mouse and key state for the current frame, fed by the loop from the back end's events.
// Screen positions are in pixels with the origin at the bottom-left (y up), as the camera expects.
#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/Backend.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;       // pixels, bottom-left origin
    Vec2 deltaPosition;  // since the last frame
};

enum class KeyCode { None, Escape, Space, Return, Left, Right, Up, Down, P, G, D };

class Input {
public:
    // Touches of real touch screens (not the mouse).
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // The mouse (or pointer 0): button 0 only.
    static bool GetMouseButtonDown(int button);  // pressed this frame
    static bool GetMouseButton(int button);      // held
    static bool GetMouseButtonUp(int button);    // released this frame
    static Vec2 mousePosition();

    static bool GetKeyDown(KeyCode key);
    static bool BackPressed();  // the back key this frame

    // Loop side: starts a frame with the back end's events. Screen height flips y.
    static void BeginFrame(const std::vector<InputEvent>& events, int screenHeight);
    static void Reset();
};

}  // namespace engine
