#pragma once
// Convex shapes in world space and their overlap tests. A shape is a circle or a convex polygon
// of at most kMaxVertices points; boxes are polygons of four. The tests are separating-axis
// tests, so they do not depend on the polygon's winding.
#include <array>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine::physics {

constexpr int kMaxVertices = 8;

struct WorldShape {
    enum class Kind : std::uint8_t { Circle, Polygon };
    Kind kind = Kind::Circle;
    int count = 0;     // polygon vertices
    Vec2 center;       // circle centre, or the polygon's centroid
    float radius = 0;  // circle radius, or the polygon's bounding radius about center
    std::array<Vec2, kMaxVertices> points{};

    static WorldShape Circle(Vec2 c, float r);
    // Builds a polygon from up to kMaxVertices points (extra points are ignored).
    static WorldShape Polygon(const Vec2* pts, int n);
    // An oriented box: centre, half extents, rotation in degrees.
    static WorldShape Box(Vec2 c, Vec2 halfExtents, float degrees);
};

// True when the two shapes share at least one point (touching counts as overlapping).
bool Overlap(const WorldShape& a, const WorldShape& b);
// Cheap reject on the bounding circles.
inline bool BoundsOverlap(const WorldShape& a, const WorldShape& b) {
    float r = a.radius + b.radius;
    return (a.center - b.center).SqrLength() <= r * r;
}

}  // namespace engine::physics
