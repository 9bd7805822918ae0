#pragma once
// Removes its object once it has left the play field (x beyond ±5 or y beyond ±8: the field of
// ±3 by ±6 with a margin of 2), so stray bullets do not pile up.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class DestroyByMovingOutside : public engine::Component {
    ENGINE_COMPONENT(DestroyByMovingOutside)
public:
    static constexpr float kHalfWidth = 3 + 2, kHalfHeight = 6 + 2;

    static void DeclareFields(engine::FieldList<DestroyByMovingOutside>&) {}
    void Update() override;

    // Whether a point is outside the guarded rectangle (the edge itself is inside).
    static bool IsOutside(engine::Vec2 p) {
        return p.x < -kHalfWidth || p.x > kHalfWidth || p.y < -kHalfHeight || p.y > kHalfHeight;
    }
};
