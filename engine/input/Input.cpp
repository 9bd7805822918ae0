/*
 * Turns one frame's list of input events into state that game code reads through static getters
 * until the next frame. BeginFrame first ages what the last frame left, then applies the events in
 * their order; the engine loop calls it once a frame, before systems and objects update. Pointer
 * id 0 drives the mouse and other ids become touches, so one pointer never feeds both. All of it
 * lives in a single InputState held by the Context, which Reset replaces with a blank one.
 */
#include "engine/input/Input.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>

#include "engine/core/Context.h"

namespace engine {

namespace {
// mouseDown, mouseUp, keysDown and back last one frame. mouseHeld, mouse and the touches carry
// over, since a held button or a resting finger sends no further events.
struct InputState {
    std::vector<Touch> touches;
    bool mouseHeld = false, mouseDown = false, mouseUp = false;
    Vec2 mouse;
    std::vector<KeyCode> keysDown;
    bool back = false;
};
InputState& I() { return Context::Part<InputState>(); }

// Keys not listed become None; BeginFrame still stores that entry for the frame.
KeyCode MapKey(int sdlKey) {
    switch (sdlKey) {
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_p:
            return KeyCode::P;
        case SDLK_g:
            return KeyCode::G;
        case SDLK_d:
            return KeyCode::D;
        default:
            return KeyCode::None;
    }
}
}  // namespace

int Input::touchCount() { return static_cast<int>(I().touches.size()); }
// An index out of range, negative ones included, gives a default Touch. Indices shift down once an
// earlier finger has gone, so follow a finger by its fingerId.
Touch Input::GetTouch(int index) {
    auto& t = I().touches;
    return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(index)] : Touch{};
}
const std::vector<Touch>& Input::touches() { return I().touches; }
bool Input::GetMouseButtonDown(int b) { return b == 0 && I().mouseDown; }
bool Input::GetMouseButton(int b) { return b == 0 && I().mouseHeld; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && I().mouseUp; }
Vec2 Input::mousePosition() { return I().mouse; }
bool Input::GetKeyDown(KeyCode key) {
    auto& k = I().keysDown;
    return std::find(k.begin(), k.end(), key) != k.end();
}
bool Input::BackPressed() { return I().back; }

void Input::Reset() { I() = InputState{}; }

void Input::BeginFrame(const std::vector<InputEvent>& events, int screenHeight) {
    auto& s = I();
    // Touches that ended last frame are gone; the rest are stationary until they move.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    s.mouseDown = s.mouseUp = false;
    s.keysDown.clear();
    s.back = false;
    // Events count y down from the top and game code counts it up from the bottom: at height 960,
    // y 100 becomes 860.
    auto flip = [screenHeight](Vec2 p) { return Vec2{p.x, static_cast<float>(screenHeight) - p.y}; };
    for (const auto& e : events) {
        Vec2 pos = flip(e.position);
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
                if (e.pointerId == 0) {
                    // A press and release within one frame leave mouseDown and mouseUp both true,
                    // with mouseHeld false.
                    s.mouseDown = s.mouseHeld = true;
                    s.mouse = pos;
                } else {
                    s.touches.push_back({e.pointerId, TouchPhase::Began, pos, {}});
                }
                break;
            case InputEvent::Kind::PointerMove:
                if (e.pointerId == 0) {
                    s.mouse = pos;
                } else {
                    for (auto& t : s.touches)
                        if (t.fingerId == e.pointerId) {
                            // Several moves in a frame add up: from x 10 to 14 to 20 gives a delta
                            // of 4 + 6 = 10.
                            t.deltaPosition += pos - t.position;
                            t.position = pos;
                            // A finger that lands and moves in the same frame stays Began, or
                            // readers would miss its start.
                            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
                        }
                }
                break;
            case InputEvent::Kind::PointerUp:
                if (e.pointerId == 0) {
                    s.mouseHeld = false;
                    s.mouseUp = true;
                    s.mouse = pos;
                } else {
                    for (auto& t : s.touches)
                        if (t.fingerId == e.pointerId) {
                            t.deltaPosition += pos - t.position;
                            t.position = pos;
                            // The touch stays in the list for this frame so that Ended can be
                            // read; the next BeginFrame erases it.
                            t.phase = TouchPhase::Ended;
                        }
                }
                break;
            case InputEvent::Kind::KeyDown:
                s.keysDown.push_back(MapKey(e.key));
                break;
            case InputEvent::Kind::BackKey:
                s.back = true;
                // Back also reads as Escape, but the Escape key alone does not set back.
                s.keysDown.push_back(KeyCode::Escape);
                break;
            default:
                break;
        }
    }
}

}  // namespace engine
