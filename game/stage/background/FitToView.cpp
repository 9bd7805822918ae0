/*
 * Sizes background objects from the main camera's view, measured by ViewSize between opposite
 * viewport corners. BackgroundResponsive scales its own transform once in Start, while
 * ParticleFieldResponsive waits, sets the star field's area and then plays it.
 */
#include "stage/background/FitToView.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/Camera.h"
#include "stage/background/StarField.h"

namespace Ostrel::Miscellaneous {

ENGINE_REGISTER_COMPONENT(BackgroundResponsive)
ENGINE_REGISTER_COMPONENT(ParticleFieldResponsive)

engine::Vec2 ViewSize() {
    auto* cam = engine::Camera::main();
    if (!cam) return {};
    engine::Vec3 lo = cam->ViewportToWorldPoint({0, 0, 0}), hi = cam->ViewportToWorldPoint({1, 1, 0});
    return {hi.x - lo.x, hi.y - lo.y};
}

void BackgroundResponsive::Start() {
    auto* shape = GetComponent<engine::ShapeRenderer>();
    engine::Vec2 view = ViewSize();
    // Prevents a division by zero, and a scale of zero when there is no camera.
    if (!shape || shape->size.x <= 0 || shape->size.y <= 0 || view.x <= 0) return;
    engine::Vec3& s = transform().localScale;
    // A view 16 wide and a shape 2 wide multiply the existing scale by 14.4.
    s.x *= view.x / shape->size.x * kMargin;
    s.y *= view.y / shape->size.y * kMargin;
}

void ParticleFieldResponsive::DeclareFields(engine::FieldList<ParticleFieldResponsive>& f) {
    f.Add("meshFilter", &ParticleFieldResponsive::meshFilter);
}

void ParticleFieldResponsive::Start() { StartCoroutine(Fit()); }

engine::Routine ParticleFieldResponsive::Fit() {
    co_await engine::WaitForEndOfFrame();
    auto* field = GetComponent<StarField>();
    if (!field) co_return;
    engine::Vec2 view = ViewSize();
    auto* mesh = meshFilter.Get();
    engine::Vec3 sc = transform().localScale;
    // A view of 16, a mesh of 2 and a scale of 0.5 give 4. Without a usable mesh the plain view
    // size serves; without a camera the area stays as it was.
    if (mesh && mesh->size.x > 0 && mesh->size.y > 0 && view.x > 0)
        field->area = {view.x / mesh->size.x * sc.x, view.y / mesh->size.y * sc.y};
    else if (view.x > 0)
        field->area = view;
    field->Play();
}

}  // namespace Ostrel::Miscellaneous
