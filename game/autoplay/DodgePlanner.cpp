#include "autoplay/DodgePlanner.h"

#include <algorithm>
#include <array>
#include <vector>

namespace dodge {

namespace {

using engine::Vec2;

// Dense while the avatar is still on its way (a bullet is thinner than one step of a fast glide),
// sparse further on, where only the direction matters.
constexpr std::array kSamples = {1 / 60.0f,  2 / 60.0f, 3 / 60.0f, 4 / 60.0f,  5 / 60.0f,
                                 6 / 60.0f,  7 / 60.0f, 8 / 60.0f, 10 / 60.0f, 12 / 60.0f,
                                 14 / 60.0f, 0.27f,     0.33f,     0.4f,       0.5f,
                                 0.6f,       0.75f,     0.9f,      kHorizon};

constexpr float kTouchCost = 1000;   // per sample touching, times how soon it is
constexpr float kNearMargin = 0.3f;  // a gap narrower than this is a near miss
constexpr float kNearCost = 6;
constexpr float kMoveCost = 1.5f;  // per world unit the target moves
constexpr float kHomeCost = 2.0f;  // per world unit away from home: a little more than the way back
constexpr float kReach = 3.2f;     // how far from the avatar targets are tried

float Urgency(float t) { return 1.5f - t; }

// Distance from p to a convex polygon (negative inside is not needed: inside counts as 0).
float PolygonGap(Vec2 p, const engine::physics::WorldShape& s) {
    bool inside = s.count >= 3;
    float best = INFINITY;
    float sign = 0;
    for (int i = 0; i < s.count; ++i) {
        Vec2 a = s.points[static_cast<std::size_t>(i)];
        Vec2 b = s.points[static_cast<std::size_t>((i + 1) % s.count)];
        Vec2 ab = b - a, ap = p - a;
        float cross = ab.x * ap.y - ab.y * ap.x;
        if (cross != 0) {
            if (sign == 0) sign = cross > 0 ? 1.0f : -1.0f;
            if ((cross > 0 ? 1.0f : -1.0f) != sign) inside = false;
        }
        float len2 = ab.SqrLength();
        float k = len2 > 0 ? std::clamp(Vec2::Dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, (ap - ab * k).Length());
    }
    return inside ? 0.0f : best;
}

// The threats that can come near any target tried this frame.
std::vector<const Threat*> Near(const Situation& s, std::span<const Threat> threats) {
    std::vector<const Threat*> near;
    for (const Threat& t : threats) {
        if (t.until < 0 || t.from > kHorizon) continue;
        // Closest approach of the shape's centre to the avatar over the horizon.
        Vec2 d = s.position - t.shape.center;
        float v2 = t.velocity.SqrLength();
        float k = v2 > 0 ? std::clamp(Vec2::Dot(d, t.velocity) / v2, 0.0f, kHorizon) : 0.0f;
        float closest = (d - t.velocity * k).Length();
        if (closest < kReach + 0.5f + t.shape.radius + s.radius) near.push_back(&t);
    }
    return near;
}

float CostOf(const Situation& s, const std::vector<const Threat*>& near, Vec2 target, float stopAbove) {
    float cost = kMoveCost * (target - s.target).Length() + kHomeCost * (target - s.home).Length();
    for (float t : kSamples) {
        if (cost > stopAbove) return cost;
        Vec2 p = PathPoint(s, target, t);
        float gap = INFINITY;
        // Between two frames a threat moves on unseen: half a frame's travel of room more (the
        // input delay is two frames).
        for (const Threat* th : near)
            if (t >= th->from && t <= th->until)
                gap = std::min(gap, Gap(p, *th, t) - th->velocity.Length() * s.inputDelay * 0.25f);
        gap -= s.radius;
        if (gap <= 0)
            cost += kTouchCost * Urgency(t);
        else if (gap < kNearMargin)
            cost += kNearCost * (1 - gap / kNearMargin) * Urgency(t);
    }
    return cost;
}

Vec2 Clamp(const Situation& s, Vec2 p) {
    return {std::clamp(p.x, s.lo.x, s.hi.x), s.vertical ? std::clamp(p.y, s.lo.y, s.hi.y) : s.target.y};
}

}  // namespace

float Gap(Vec2 p, const Threat& threat, float t) {
    const Vec2 q = p - threat.velocity * t;  // the threat moves; the same as the point moving back
    if (threat.shape.kind == engine::physics::WorldShape::Kind::Circle)
        return std::max(0.0f, (q - threat.shape.center).Length() - threat.shape.radius);
    return PolygonGap(q, threat.shape);
}

Vec2 PathPoint(const Situation& s, Vec2 target, float t) {
    // Until the new drag arrives the avatar keeps closing on its old target, then on the new one.
    const float before = std::min(t, s.inputDelay);
    Vec2 p = s.target + (s.position - s.target) * std::exp(-kFollowRate * before);
    if (t <= s.inputDelay) return p;
    return target + (p - target) * std::exp(-kFollowRate * (t - s.inputDelay));
}

float Cost(const Situation& s, std::span<const Threat> threats, Vec2 target) {
    return CostOf(s, Near(s, threats), target, INFINITY);
}

Vec2 Plan(const Situation& s, std::span<const Threat> threats) {
    const std::vector<const Threat*> near = Near(s, threats);
    Vec2 best = Clamp(s, s.target);
    float bestCost = CostOf(s, near, best, INFINITY);
    auto consider = [&](Vec2 p) {
        p = Clamp(s, p);
        float c = CostOf(s, near, p, bestCost);
        if (c < bestCost) {
            bestCost = c;
            best = p;
        }
    };
    consider(s.home);
    if (near.empty()) return best;
    // Coarse points around the avatar (a row across the field when it may only move sideways),
    // then finer ones around the best.
    const float coarse = s.vertical ? 0.4f : 0.2f;
    for (float x = s.lo.x; x <= s.hi.x + 1e-4f; x += coarse) {
        if (!s.vertical) {
            consider({x, s.target.y});
            continue;
        }
        for (float y = s.lo.y; y <= s.hi.y + 1e-4f; y += coarse)
            if ((Vec2{x, y} - s.position).Length() <= kReach) consider({x, y});
    }
    const Vec2 centre = best;
    const float fine = coarse / 3;
    for (int i = -2; i <= 2; ++i)
        for (int j = s.vertical ? -2 : 0; j <= (s.vertical ? 2 : 0); ++j)
            if (i != 0 || j != 0)
                consider(centre + Vec2{fine * static_cast<float>(i), fine * static_cast<float>(j)});
    return best;
}

}  // namespace dodge
