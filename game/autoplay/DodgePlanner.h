#pragma once
// Where the built-in player puts its target point when more than rows of blocks come at it:
// bullets, rings about to fire, circles and lasers that are being warned of. Each candidate
// point is tried by following the path the avatar would take towards it (it glides to its target
// with a short input delay) over the next second, against where every threat will be on that
// path; the cheapest point wins. The cost counts touches (sooner ones more), near misses, the
// way to go and the distance from home, so the avatar keeps still unless something comes.
#include <cmath>
#include <span>

#include "engine/core/Math.h"
#include "engine/physics/Shapes.h"

namespace dodge {

struct Threat {
    engine::physics::WorldShape shape;  // where it is now
    engine::Vec2 velocity;              // world units per second, straight on
    float from = 0;                     // seconds from now when it starts to hurt
    float until = INFINITY;             // and when it stops
};

struct Situation {
    engine::Vec2 position;         // the avatar
    engine::Vec2 target;           // the point it glides towards now
    engine::Vec2 lo, hi;           // the box a target may be put in
    bool vertical = false;         // whether the target may move up and down
    engine::Vec2 home;             // where it waits when nothing comes
    float radius = 0.15f;          // the avatar's collision circle
    float inputDelay = 2.0f / 60;  // seconds until a drag made now moves the avatar (two frames)
};

// How the avatar closes on its target: a share of the way each second, after the input's delay.
inline constexpr float kFollowRate = 20;
inline constexpr float kHorizon = 1.0f;  // seconds looked ahead

// Distance from a point to the threat's shape `t` seconds from now (0 or less: touching).
float Gap(engine::Vec2 p, const Threat& threat, float t);

// Where the avatar will be `t` seconds from now, heading for `target` from the situation.
engine::Vec2 PathPoint(const Situation& s, engine::Vec2 target, float t);

// The cost of heading for `target` (lower is better); touching a threat costs far more than the
// rest together.
float Cost(const Situation& s, std::span<const Threat> threats, engine::Vec2 target);

// The best target for the avatar.
engine::Vec2 Plan(const Situation& s, std::span<const Threat> threats);

}  // namespace dodge
