#pragma once
// Eases its object to a point along an authored curve: MoveTo in physics steps, HorizontallyMoveTo
// (x only, following the object's own height) in frames.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "stage/anim/AnimationCurve.h"

namespace Ravlune::Utils {

class Mover : public engine::Component {
    ENGINE_COMPONENT(Mover)
public:
    AnimationCurve animationCurve = AnimationCurve::EaseInOut();

    static void DeclareFields(engine::FieldList<Mover>& f);
    void MoveTo(engine::Vec2 dest, float duration);
    void HorizontallyMoveTo(float dest, float duration);

private:
    engine::Routine MoveRoutine(engine::Vec2 dest, float duration);
    engine::Routine HorizontalRoutine(float dest, float duration);
};

}  // namespace Ravlune::Utils
