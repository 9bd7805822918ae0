/*
 * Maps a time to a value by finding the two keys around it and blending between them, straight or
 * smooth.
 */
#include "stage/anim/AnimationCurve.h"

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return t;
    if (keys.size() == 1 || t <= keys.front().x) return keys.front().y;
    if (t >= keys.back().x) return keys.back().y;
    // Relies on keys in ascending time; the checks above ensure that some key lies at or after t.
    std::size_t i = 1;
    while (i < keys.size() && keys[i].x < t) ++i;
    const engine::Vec2 a = keys[i - 1], b = keys[i];
    float span = b.x - a.x;
    if (span <= 0) return b.y;
    float u = (t - a.x) / span;
    if (!smooth) return a.y + (b.y - a.y) * u;
    // Cubic Hermite with Catmull-Rom slopes; the end keys have flat slopes.
    auto slope = [&](std::size_t k) -> float {
        if (k == 0 || k + 1 >= keys.size()) return 0;
        float dx = keys[k + 1].x - keys[k - 1].x;
        return dx > 0 ? (keys[k + 1].y - keys[k - 1].y) / dx : 0;
    };
    // Slopes are per unit of time, so span rescales them to u.
    float m0 = slope(i - 1) * span, m1 = slope(i) * span;
    float u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * a.y + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * b.y + (u3 - u2) * m1;
}
