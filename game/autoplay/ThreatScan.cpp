/*
 * Turns the harmful objects and the warnings it finds into a list of threats, each with a shape
 * and, where known, a velocity or a time window counted from now. Look takes the tagged blocks
 * first, then four kinds of spawner, and notes whether anything but safe-line blocks turned up.
 * Remaining dates a warning from its first sighting through two maps, which Look clears before the
 * scan and swaps after it, so the times hold only if Look is called steadily with an advancing
 * clock.
 */
#include "autoplay/ThreatScan.h"

#include <algorithm>

#include "core/GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "stage/bullets/Bullet.h"
#include "stage/bullets/BulletSpawner.h"
#include "stage/bullets/CompositSpawner.h"
#include "stage/obstacles/LaserSpawner.h"
#include "stage/obstacles/SafeLine.h"
#include "stage/obstacles/TrailSpawn.h"

namespace {

using engine::Vec2;
using engine::physics::WorldShape;

// A warning is trusted to a few hundredths of a second: it is first seen up to a frame late.
constexpr float kEarly = 0.1f;
// How long the hazards behind the warnings last (their templates' animations), with some room.
constexpr float kCircleLasts = 0.65f;
constexpr float kLaserLasts = 0.85f;
constexpr float kRingFiresFor = 0.15f;  // the ring's bullets are seen themselves soon after
constexpr float kRingRadius = 0.4f;
constexpr float kTrailRadius = 0.3f;  // a trail drops bullets where it stands

// Tests the square around a circle, so a shape that just touches the edge counts, and one slightly
// off a corner can count too.
bool Inside(Vec2 p, float r, Vec2 lo, Vec2 hi) {
    return p.x + r >= lo.x && p.x - r <= hi.x && p.y + r >= lo.y && p.y - r <= hi.y;
}

// The hazard a warning leaves, as its template says, at the warning's place and size.
float CircleRadius(const engine::Prefab& hazard, float scale) {
    engine::GameObject* t = hazard.Get();
    auto* c = t ? t->GetComponent<engine::CircleCollider2D>() : nullptr;
    return (c ? c->radius : 0.5f) * scale;
}

Vec2 BoxHalfSize(const engine::Prefab& hazard, Vec2 scale) {
    engine::GameObject* t = hazard.Get();
    auto* c = t ? t->GetComponent<engine::BoxCollider2D>() : nullptr;
    // Without a template or a box collider the size is 0.3 by 22, which at scale 1 gives half
    // sizes of 0.15 and 11.
    Vec2 size = c ? c->size : Vec2{0.3f, 22};
    return {size.x * 0.5f * scale.x, size.y * 0.5f * scale.y};
}

}  // namespace

// A delay of 1 at speed 1.25 lasts 0.8; if the warning was first seen 0.3 ago, 0.5 is left. The
// result turns negative once the time has run out.
float ThreatScan::Remaining(engine::Handle warning, float delay, double now) {
    auto it = firstSeen_.find(warning);
    const double seen = it == firstSeen_.end() ? now : it->second;
    // Must be written on every look: a warning left out of this map is forgotten by the swap and
    // would start its count afresh.
    seenNow_[warning] = seen;
    return delay / GameContext::Run().SpeedScale - static_cast<float>(now - seen);
}

ThreatScan::Sight ThreatScan::Look(Vec2 lo, Vec2 hi, double now) {
    Sight sight;
    const float speed = GameContext::Run().SpeedScale;
    seenNow_.clear();

    for (engine::GameObject* go : engine::World::FindGameObjectsWithTag("Block")) {
        if (!go->activeInHierarchy()) continue;
        auto* collider = go->GetComponent<engine::Collider2D>();
        if (!collider || !collider->enabled()) continue;  // switched off: it hurts no more
        dodge::Threat t;
        t.shape = collider->WorldShape();
        if (!Inside(t.shape.center, t.shape.radius, lo, hi)) continue;
        bool onLine = false;
        // A bullet flies along its own up axis and a safe line's child moves vertically with the
        // line; anything else keeps the threat's default velocity.
        if (auto* b = go->GetComponent<Bullet>()) {
            engine::Vec3 up = go->transform.up();
            t.velocity = Vec2{up.x, up.y} * (b->Speed * speed);
        } else if (engine::Transform* parent = go->transform.parent()) {
            if (auto* line = parent->gameObject()->GetComponent<SafeLine>()) {
                t.velocity = {0, line->Velocity * speed};
                onLine = true;
            }
        }
        sight.beyondLines = sight.beyondLines || !onLine;
        sight.threats.push_back(t);
    }

    for (auto* ring : engine::World::FindObjectsOfType<BulletSpawner>()) {
        Vec2 at = ring->transform().position().xy();
        // Skipped before Remaining is called, so the count starts only when the warning comes into
        // view.
        if (!Inside(at, kRingRadius, lo, hi)) continue;
        float left = Remaining(ring->handle(), ring->DelayTime, now);
        // With 0.5 left, the window runs from 0.4 to 0.65.
        sight.threats.push_back(
            {WorldShape::Circle(at, kRingRadius), {}, left - kEarly, left + kRingFiresFor});
        sight.beyondLines = true;
    }
    for (auto* circle : engine::World::FindObjectsOfType<CompositSpawner>()) {
        Vec2 at = circle->transform().position().xy();
        float r = CircleRadius(circle->ThingToSpawn, circle->transform().lossyScale().x);
        if (!Inside(at, r, lo, hi)) continue;
        float left = Remaining(circle->handle(), circle->DelayTime, now);
        // The hazard's life shortens with the song's speed: 0.65 at speed 1.25 becomes 0.52.
        sight.threats.push_back({WorldShape::Circle(at, r), {}, left - kEarly, left + kCircleLasts / speed});
        sight.beyondLines = true;
    }
    for (auto* laser : engine::World::FindObjectsOfType<LaserSpawner>()) {
        engine::Vec3 s = laser->transform().lossyScale();
        Vec2 at = laser->transform().position().xy();
        // There is no view test for lasers, so one whose centre lies outside the box is still
        // timed and reported.
        float left = Remaining(laser->handle(), laser->DelayTime, now);
        WorldShape box =
            WorldShape::Box(at, BoxHalfSize(laser->Laser, {s.x, s.y}), laser->transform().rotation());
        sight.threats.push_back({box, {}, left - kEarly, left + kLaserLasts / speed});
        sight.beyondLines = true;
    }
    for (auto* trail : engine::World::FindObjectsOfType<TrailSpawn>()) {
        Vec2 at = trail->transform().position().xy();
        if (!Inside(at, kTrailRadius, lo, hi)) continue;
        // A trail has no countdown: it is a threat from now on, without end, in each look that
        // finds it.
        sight.threats.push_back({WorldShape::Circle(at, kTrailRadius), {}, 0, INFINITY});
        sight.beyondLines = true;
    }
    firstSeen_.swap(seenNow_);
    return sight;
}
