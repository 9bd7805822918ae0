#pragma once
// Orthographic camera: looks along +z at the x/y plane; its transform gives the centre of view.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera : public Component {
    ENGINE_COMPONENT(Camera)
public:
    float orthographicSize = 5;  // half the visible height, world units
    Color backgroundColor{0.02f, 0.02f, 0.06f, 1};
    bool clearBackground = true;
    // Off for a screen whose interface covers the whole view: the world's renderers (a persistent
    // stage theme, say) are then not drawn behind it.
    bool drawWorld = true;
    int depth = 0;  // the lowest-depth enabled camera is the main one

    static void DeclareFields(FieldList<Camera>& f);
    static Camera* main();

    float aspect() const;  // screen width / height
    float HalfWidth() const { return orthographicSize * aspect(); }
    // Screen points are pixels with the origin bottom-left; z is kept as given.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // Viewport: 0..1 across the screen, bottom-left origin.
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    // Pixels (top-left origin, as the painter draws) of a world point.
    Vec2 WorldToPixel(Vec2 world) const;
    float PixelsPerUnit() const;
};

}  // namespace engine
