/*
 * Moves an object by interpolating from its position at the coroutine's start, with the curve
 * shaping the progress. Each call starts its own coroutine and doesn't stop an earlier one, so
 * overlapping moves write the same position.
 */
#include "stage/player/Mover.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace Ravlune::Utils {

ENGINE_REGISTER_COMPONENT(Mover)

void Mover::DeclareFields(engine::FieldList<Mover>& f) { f.Add("animationCurve", &Mover::animationCurve); }

void Mover::MoveTo(engine::Vec2 dest, float duration) { StartCoroutine(MoveRoutine(dest, duration)); }
void Mover::HorizontallyMoveTo(float dest, float duration) {
    StartCoroutine(HorizontalRoutine(dest, duration));
}

engine::Routine Mover::MoveRoutine(engine::Vec2 dest, float duration) {
    const engine::Vec3 origin = transform().position();
    float elapsed = 0;
    for (;;) {
        elapsed += engine::Time::FixedDeltaTime();
        // A duration of zero or less goes straight to the curve's end without dividing.
        float k = animationCurve.Evaluate(duration > 0 ? engine::math::Clamp01(elapsed / duration) : 1.0f);
        transform().SetPosition(
            {origin.x + (dest.x - origin.x) * k, origin.y + (dest.y - origin.y) * k, origin.z});
        if (elapsed > duration) co_return;
        co_await engine::WaitForFixedUpdate();
    }
}

engine::Routine Mover::HorizontalRoutine(float dest, float duration) {
    const float origin = transform().position().x;
    float elapsed = 0;
    for (;;) {
        elapsed += engine::Time::DeltaTime();
        float k = animationCurve.Evaluate(duration > 0 ? engine::math::Clamp01(elapsed / duration) : 1.0f);
        // y is read anew each frame, so a block can keep descending while it slides.
        engine::Vec3 p = transform().position();
        transform().SetPosition({origin + (dest - origin) * k, p.y, p.z});
        // The test follows the write, so the last write uses progress 1: for 0.5 seconds in 0.2
        // second frames, progress is 0.4, 0.8, then 1.
        if (elapsed > duration) co_return;
        co_await engine::NextFrame();
    }
}

}  // namespace Ravlune::Utils
