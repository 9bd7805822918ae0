/*
 * Place works out the count once, then creates each circle, sizes it and hands it the delay before
 * the field removes itself. The circles then run on their own as CompositSpawner warnings.
 */
#include "stage/bullets/CircleField.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/graphics/Camera.h"
#include "stage/bullets/BeginnerRules.h"
#include "stage/bullets/CompositSpawner.h"

ENGINE_REGISTER_COMPONENT(CircleField)

void CircleField::DeclareFields(engine::FieldList<CircleField>& f) {
    f.Add("NumberOfCircles", &CircleField::NumberOfCircles)
        .Add("CircleSpawner", &CircleField::CircleSpawner)
        .Add("MinScale", &CircleField::MinScale)
        .Add("MaxScale", &CircleField::MaxScale)
        .Add("DelayTime", &CircleField::DelayTime)
        .Add("RandomPosition", &CircleField::RandomPosition)
        .Add("Position", &CircleField::Position);
}

void CircleField::Start() { StartCoroutine(Place()); }

// The list of fixed points has the last word. With 6 circles at progression 5 the beginner rule
// gives 3, and two fixed points cut that to 2; an empty list gives 0. This cap is what keeps the
// indexing in Place within bounds.
int CircleField::CircleCount(int progression) const {
    int count = BeginnerCircleCount(NumberOfCircles, progression);
    if (!RandomPosition) count = std::min(count, static_cast<int>(Position.size()));
    return count;
}

engine::Vec2 CircleField::RandomVisiblePoint() const {
    engine::Vec2 lo{-3, -6.5f}, hi{3, 6.5f};  // the play field, when there is no camera
    if (auto* cam = engine::Camera::main()) {
        // Opposite viewport corners, (0, 0) and (1, 1), give the world rectangle in view, so the
        // points follow the camera's size and position.
        lo = cam->ViewportToWorldPoint({0, 0, 0}).xy();
        hi = cam->ViewportToWorldPoint({1, 1, 0}).xy();
    }
    float x = engine::Random::Range(lo.x, hi.x);
    float y = engine::Random::Range(lo.y, hi.y);
    return {x, y};
}

engine::Routine CircleField::Place() {
    const int count = CircleCount(PlayerProgression());
    for (int i = 0; i < count; ++i) {
        engine::Vec2 at = RandomPosition ? RandomVisiblePoint() : Position[static_cast<std::size_t>(i)];
        engine::GameObject* circle = engine::World::Instantiate(CircleSpawner, engine::Vec3{at.x, at.y, 0});
        if (!circle) co_return;
        float s = engine::Random::Range(MinScale, MaxScale);
        // This size also decides the hazard's size, because the CompositSpawner copies its own
        // scale to what it releases.
        circle->transform.localScale = {s, s, 0};
        auto* spawner = circle->GetComponent<CompositSpawner>();
        if (!spawner) {
            engine::log::Error("Circle field: the circle template has no CompositSpawner");
            co_return;
        }
        // Must be set before the circle's Start, which reads it to time the release. It is handed
        // over unscaled, as the circle divides it by the speed scale itself.
        spawner->DelayTime = DelayTime;
    }
    co_await engine::WaitForEndOfFrame();
    engine::World::Destroy(gameObject());
}
