// Separating-axis overlap tests for circles and convex polygons.
#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {

struct Interval {
    float lo, hi;
};

// Returns the span a shape covers along an axis. A polygon needs at least one point here; Overlap
// lets none through with fewer than three.
Interval Project(const WorldShape& s, Vec2 axis) {
    if (s.kind == WorldShape::Kind::Circle) {
        float c = Vec2::Dot(s.center, axis);
        // Axes are not normalised, so the radius is stretched by the axis length just as the dot
        // products are. With axis (0, 2), centre (0, 1) and radius 1 the span is 0 to 4.
        float r = s.radius * axis.Length();
        return {c - r, c + r};
    }
    float lo = Vec2::Dot(s.points[0], axis), hi = lo;
    for (int i = 1; i < s.count; ++i) {
        float d = Vec2::Dot(s.points[i], axis);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return {lo, hi};
}

bool Separated(const WorldShape& a, const WorldShape& b, Vec2 axis) {
    // Repeated vertices, or a circle centred on a vertex, give an axis with no direction, which
    // can prove nothing.
    if (axis.SqrLength() < 1e-12f) return false;
    Interval p = Project(a, axis), q = Project(b, axis);
    // Strict comparison: shapes that just touch are not separated.
    return p.hi < q.lo || q.hi < p.lo;
}

// Edge normals of a polygon are its candidate separating axes.
bool SeparatedByEdges(const WorldShape& poly, const WorldShape& other) {
    for (int i = 0; i < poly.count; ++i) {
        Vec2 e = poly.points[(i + 1) % poly.count] - poly.points[i];
        if (Separated(poly, other, {-e.y, e.x})) return true;
    }
    return false;
}

bool CirclePolygon(const WorldShape& c, const WorldShape& p) {
    if (SeparatedByEdges(p, c)) return false;
    // The remaining axis runs from the nearest vertex to the centre (a corner region).
    Vec2 nearest = p.points[0];
    float best = (nearest - c.center).SqrLength();
    for (int i = 1; i < p.count; ++i) {
        float d = (p.points[i] - c.center).SqrLength();
        if (d < best) {
            best = d;
            nearest = p.points[i];
        }
    }
    return !Separated(c, p, nearest - c.center);
}

}  // namespace

WorldShape WorldShape::Circle(Vec2 c, float r) {
    WorldShape s;
    s.kind = Kind::Circle;
    s.center = c;
    s.radius = std::fabs(r);
    return s;
}

WorldShape WorldShape::Polygon(const Vec2* pts, int n) {
    WorldShape s;
    s.kind = Kind::Polygon;
    s.count = std::clamp(n, 0, kMaxVertices);
    Vec2 sum;
    for (int i = 0; i < s.count; ++i) {
        s.points[i] = pts[i];
        sum += pts[i];
    }
    // This is the average of the vertices, not the area centroid; the radius then reaches the
    // farthest vertex, so the circle encloses the polygon.
    s.center = s.count ? sum / static_cast<float>(s.count) : Vec2{};
    float r2 = 0;
    for (int i = 0; i < s.count; ++i) r2 = std::max(r2, (s.points[i] - s.center).SqrLength());
    s.radius = std::sqrt(r2);
    return s;
}

WorldShape WorldShape::Box(Vec2 c, Vec2 h, float degrees) {
    float a = degrees * math::Deg2Rad, cs = std::cos(a), sn = std::sin(a);
    // Half extents turned into rotated half axes. For h = (2, 1) at 90 degrees, ax is (0, 2) and
    // ay is (-1, 0), so the first corner is c + (1, -2).
    Vec2 ax{cs * h.x, sn * h.x}, ay{-sn * h.y, cs * h.y};
    Vec2 pts[4] = {c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay};
    return Polygon(pts, 4);
}

bool Overlap(const WorldShape& a, const WorldShape& b) {
    if (!BoundsOverlap(a, b)) return false;
    using K = WorldShape::Kind;
    if (a.kind == K::Circle && b.kind == K::Circle) return true;  // bounding circles are the shapes
    if (a.kind == K::Circle) return b.count >= 3 ? CirclePolygon(a, b) : false;
    if (b.kind == K::Circle) return a.count >= 3 ? CirclePolygon(b, a) : false;
    if (a.count < 3 || b.count < 3) return false;
    // Both edge sets are needed, since a gap may show only along a normal of one polygon.
    return !SeparatedByEdges(a, b) && !SeparatedByEdges(b, a);
}

}  // namespace engine::physics
