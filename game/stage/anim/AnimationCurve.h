#pragma once
// An authored easing curve: keys (time, value), evaluated as a smooth cubic through the keys
// (flat at both ends, so [[0,0],[1,1]] eases in and out) or as straight segments. Values outside
// 0..1 overshoot. Outside the keys the curve holds its end values. With no keys it is the
// identity, so an unset curve is a plain linear blend.
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

struct AnimationCurve {
    std::vector<engine::Vec2> keys;
    bool smooth = true;

    float Evaluate(float t) const;
    bool empty() const { return keys.empty(); }

    static AnimationCurve Linear() { return {{{0, 0}, {1, 1}}, false}; }
    static AnimationCurve EaseInOut() { return {{{0, 0}, {1, 1}}, true}; }

    static void DeclareFields(engine::FieldList<AnimationCurve>& f) {
        f.Add("keys", &AnimationCurve::keys).Add("smooth", &AnimationCurve::smooth);
    }
};
