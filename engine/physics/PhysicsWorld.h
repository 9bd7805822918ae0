#pragma once
// The physics system's state: registered colliders (split into body colliders and the rest),
// bodies, and the current trigger pairs. Internal to engine_physics.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Shapes.h"

namespace engine {

namespace physics {
inline Vec2 RotateDegrees(Vec2 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * math::Deg2Rad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
// The bounding circle of a circle collider on a top-level object, whose local placement is its
// world placement.
inline void RootCircleBounds(const Transform& t, Vec2 offset, float radius, Vec2& center, float& r) {
    center = t.localPosition.xy() +
             RotateDegrees({offset.x * t.localScale.x, offset.y * t.localScale.y}, t.localRotation);
    r = radius * std::max(std::fabs(t.localScale.x), std::fabs(t.localScale.y));
}
}  // namespace physics

class Collider2D;
class Rigidbody2D;
class Transform;

class PhysicsWorld : public System {
public:
    static PhysicsWorld& Get();

    void FixedStep(float dt) override { Step(dt); }
    void OnReset() override;

    void Register(Collider2D* c);
    void Unregister(Collider2D* c);
    void AddBody(Rigidbody2D* b);
    void RemoveBody(Rigidbody2D* b);
    bool HasBody(const Rigidbody2D* b) const;

    void Step(float dt);
    Collider2D* ByProxy(std::uint32_t proxy) const;

    std::vector<Collider2D*> bodyColliders, others;
    std::vector<Rigidbody2D*> bodies;
    std::vector<std::uint64_t> pairs;  // sorted (body proxy << 32 | other proxy)
    PhysicsStats stats;

private:
    struct Bound {
        Vec2 c;
        float r;
        bool exact;  // the circle is the shape
    };
    void FindPairs(std::vector<std::uint64_t>& out);
    void Dispatch(const std::vector<std::uint64_t>& list, bool enter);

    // Beside `others`, slot for slot: what the bounds pass reads, without going through each
    // collider to its object (a collider's object, and so its transform, never changes).
    struct OtherRef {
        const Transform* transform;
        const float* circleRadius;  // circles only: the one shape whose bounds are computed inline
    };
    std::vector<OtherRef> otherRefs_;
    std::unordered_map<std::uint32_t, Collider2D*> byProxy_;
    std::uint32_t nextProxy_ = 0;
    // Scratch buffers reused every step.
    std::vector<physics::WorldShape> bodyShapes_;
    std::vector<Bound> bounds_;
    std::vector<physics::WorldShape> otherShapes_;  // filled only for candidates
    std::vector<std::uint8_t> otherReady_;
    std::vector<int> cellStart_, cellItems_, big_, fill_, scratchCells_;
    std::vector<Rigidbody2D*> scratchBodies_;
    std::vector<std::uint64_t> scratch_, enters_, exits_;
};

}  // namespace engine
