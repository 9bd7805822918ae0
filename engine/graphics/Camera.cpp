/*
 * Chooses the camera to draw with and converts points between world, screen, viewport and pixel
 * coordinates. The conversions build on WorldToScreenPoint and ScreenToWorldPoint, which share the
 * camera's position and PixelsPerUnit; the camera's rotation is not considered.
 */
#include "engine/graphics/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Camera)

void Camera::DeclareFields(FieldList<Camera>& f) {
    f.Add("orthographicSize", &Camera::orthographicSize)
        .Add("backgroundColor", &Camera::backgroundColor)
        .Add("clearBackground", &Camera::clearBackground)
        .Add("drawWorld", &Camera::drawWorld)
        .Add("depth", &Camera::depth);
}

// The lowest depth wins, a tie keeps the camera found first, and null means none is active.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : World::FindObjectsOfType<Camera>())
        if (c->isActiveAndEnabled() && (!best || c->depth < best->depth)) best = c;
    return best;
}

float Camera::aspect() const {
    return Platform::ScreenHeight() > 0
               ? static_cast<float>(Platform::ScreenWidth()) / Platform::ScreenHeight()
               : 1.0f;
}

// orthographicSize is half the visible height: a size of 5 on a 600-pixel screen gives 600 / 10 =
// 60.
float Camera::PixelsPerUnit() const {
    return orthographicSize > 0 ? static_cast<float>(Platform::ScreenHeight()) / (2 * orthographicSize)
                                : 1.0f;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 c = transform().position();
    float ppu = PixelsPerUnit();
    return {(world.x - c.x) * ppu + Platform::ScreenWidth() * 0.5f,
            (world.y - c.y) * ppu + Platform::ScreenHeight() * 0.5f, world.z};
}

// Undoes WorldToScreenPoint step by step; z passes through unchanged.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec3 c = transform().position();
    float ppu = PixelsPerUnit();
    return {(screen.x - Platform::ScreenWidth() * 0.5f) / ppu + c.x,
            (screen.y - Platform::ScreenHeight() * 0.5f) / ppu + c.y, screen.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
    return ScreenToWorldPoint({v.x * Platform::ScreenWidth(), v.y * Platform::ScreenHeight(), v.z});
}

Vec3 Camera::WorldToViewportPoint(Vec3 w) const {
    Vec3 s = WorldToScreenPoint(w);
    // At least 1 is used, so a zero-sized screen does not cause a division by zero.
    return {s.x / std::max(1, Platform::ScreenWidth()), s.y / std::max(1, Platform::ScreenHeight()), s.z};
}

Vec2 Camera::WorldToPixel(Vec2 world) const {
    Vec3 s = WorldToScreenPoint(Vec3(world));
    // Flips y, because pixel rows count downwards from the top.
    return {s.x, Platform::ScreenHeight() - s.y};
}

}  // namespace engine
