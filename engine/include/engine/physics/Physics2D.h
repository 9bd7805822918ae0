#pragma once
// The physics step, registered with the engine as a System: moves the bodies, then finds the
// trigger pairs between body colliders and every other collider and calls the trigger hooks.
// Pairs are kept by proxy id (a fresh id each time a collider is switched on) in sorted order,
// so the callbacks come in the same order on every run.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider2D;

struct PhysicsStats {
    int bodies = 0;          // colliders on bodies
    int others = 0;          // colliders without a body
    int candidatePairs = 0;  // pairs that passed the bounds check
    int overlaps = 0;        // pairs overlapping after the step
    bool usedGrid = false;
};

class Physics2D {
public:
    static inline Vec2 gravity{0, -9.81f};

    // Registers the physics system with the engine (idempotent; colliders and bodies call it).
    static void Install();
    // Makes the collider and body types known to scene files (keeps them in every link).
    static void RegisterTypes();
    // One physics step: body motion, then trigger detection and callbacks.
    static void Step(float dt);
    // Current overlapping pairs as (body collider, other collider), sorted; for tests and checks.
    static std::vector<std::pair<Collider2D*, Collider2D*>> Overlaps();
    static const PhysicsStats& LastStats();
    // Every registered collider whose shape contains the point.
    static std::vector<Collider2D*> OverlapPointAll(Vec2 world);
    // Above this many body-collider x other-collider pairs, with more than two bodies, the step bins
    // the others in a grid (one or two bodies test each other collider as its bounds are made).
    static inline int gridThreshold = 4096 * 4;
};

}  // namespace engine
