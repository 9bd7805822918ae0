#pragma once
// The physics system's state: registered colliders (split into body colliders and the rest),
// bodies, and the current trigger pairs. Internal to engine_physics.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Shapes.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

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
