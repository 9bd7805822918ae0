/*
 * Builds and measures closed point outlines in screen space, y down. The Append functions add
 * points to whatever the vector already holds, while OffsetOutline replaces its output. An outline
 * is cleaned with RemoveRepeatedPoints before it is offset, because a zero-length edge has no
 * normal. OffsetOutline takes its outward side from the sign of SignedArea, so either winding
 * works.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {
constexpr float kMaxChordError = 0.25f;  // pixels
constexpr float kMinMiterCos = 0.25f;    // miter at most 4x the offset
}  // namespace

int SegmentsForRadius(float radius) {
    // Also catches NaN, and keeps the acos argument below above zero. A radius of 8 gives
    // acos(0.96875) = 0.2507, and pi / 0.2507 = 12.5 rounds up to 13 segments.
    if (!(radius > kMaxChordError)) return 8;
    // Sagitta of a chord spanning angle 2*pi/n is r * (1 - cos(pi/n)).
    const double half = std::acos(1.0 - static_cast<double>(kMaxChordError) / radius);
    // For a huge radius the cosine rounds to exactly 1 and the angle to 0, which must not reach
    // the division.
    if (!(half > 0)) return 256;
    return static_cast<int>(std::clamp(std::ceil(math::Pi / half), 8.0, 256.0));
}

void AppendCircle(std::vector<Vec2>& out, Vec2 center, float radius, int segments) {
    segments = std::max(segments, 3);
    const float step = 2.0f * math::Pi / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a = step * static_cast<float>(i);
        out.emplace_back(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
    }
}

void AppendRoundedRect(std::vector<Vec2>& out, RectF r, float radius, int cornerSegments) {
    // Beyond half the shorter side, opposite corner arcs would overlap.
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    cornerSegments = std::max(cornerSegments, 1);
    // Corner centres clockwise on screen starting top-right, each arc sweeping a quarter turn.
    const Vec2 centres[4] = {{r.x + r.w - radius, r.y + radius},
                             {r.x + r.w - radius, r.y + r.h - radius},
                             {r.x + radius, r.y + r.h - radius},
                             {r.x + radius, r.y + radius}};
    for (int c = 0; c < 4; ++c) {
        const float start = -math::Pi * 0.5f + math::Pi * 0.5f * static_cast<float>(c);
        for (int i = 0; i <= cornerSegments; ++i) {
            const float a =
                start + math::Pi * 0.5f * static_cast<float>(i) / static_cast<float>(cornerSegments);
            out.emplace_back(centres[c].x + radius * std::cos(a), centres[c].y + radius * std::sin(a));
        }
    }
}

float SignedArea(std::span<const Vec2> p) {
    // Summed in double because the products grow large far from the origin and mostly cancel.
    double sum = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % n];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return static_cast<float>(sum * 0.5);
}

bool IsConvex(std::span<const Vec2> p) {
    const size_t n = p.size();
    if (n < 4) return n == 3;
    int sign = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // A nearly straight corner has no usable turn direction, so extra points along an edge do
        // not make a convex outline count as concave.
        if (std::fabs(cross) < 1e-6f) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

void RemoveRepeatedPoints(std::vector<Vec2>& points, float epsilon) {
    if (points.empty()) return;
    const float eps2 = epsilon * epsilon;
    // Each point is compared with the last one kept, not with its input neighbour, so a run of
    // tiny steps cannot vanish whole: with epsilon 1, x = 0, 0.6, 1.2 keeps 0 and 1.2.
    size_t kept = 1;
    for (size_t i = 1; i < points.size(); ++i) {
        if ((points[i] - points[kept - 1]).SqrLength() > eps2) points[kept++] = points[i];
    }
    while (kept > 1 && (points[kept - 1] - points[0]).SqrLength() <= eps2) --kept;
    points.resize(kept);
}

// Emits exactly one point per input point, in the same order, so that rings made from one outline
// can be joined index by index. The input must not view the output vector, which is cleared first.
void OffsetOutline(std::span<const Vec2> p, float distance, std::vector<Vec2>& out) {
    out.clear();
    const size_t n = p.size();
    if (n < 3) {
        out.assign(p.begin(), p.end());
        return;
    }
    // With y down, a positive area means clockwise on screen, whose outward normal of an edge
    // d is (d.y, -d.x).
    const float orientation = SignedArea(p) >= 0 ? 1.0f : -1.0f;
    auto normal = [&](Vec2 a, Vec2 b) {
        Vec2 d = b - a;
        const float len = d.Length();
        if (len <= 0) return Vec2{};
        return Vec2{d.y, -d.x} * (orientation / len);
    };
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
        const Vec2 n1 = normal(prev, cur), n2 = normal(cur, next);
        Vec2 m = n1 + n2;
        const float mLen = m.Length();
        // The two normals cancel where the outline doubles back on itself; there is no bisector to
        // follow, so one edge's normal is used.
        if (mLen < 1e-6f) {
            out.push_back(cur + n1 * distance);
            continue;
        }
        m = m / mLen;
        // Moving both edges by the distance takes distance / cosHalf along the bisector: at a
        // square corner 0.5 becomes 0.5 / 0.707 = 0.707.
        const float cosHalf = std::max(Vec2::Dot(m, n1), kMinMiterCos);
        out.push_back(cur + m * (distance / cosHalf));
    }
}

}  // namespace engine::render
