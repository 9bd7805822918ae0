#include "Triangulate.h"

#include "Geometry.h"

namespace engine::render {

namespace {

float Cross(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// True when p lies inside or on triangle abc, whose points turn with `orientation`.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float orientation) {
    return Cross(a, b, p) * orientation >= 0 && Cross(b, c, p) * orientation >= 0 &&
           Cross(c, a, p) * orientation >= 0;
}

}  // namespace

bool TriangulatePolygon(std::span<const Vec2> p, std::vector<int>& out) {
    out.clear();
    const int n = static_cast<int>(p.size());
    if (n < 3) return false;
    const float orientation = SignedArea(p) >= 0 ? 1.0f : -1.0f;
    std::vector<int> ring(n);
    for (int i = 0; i < n; ++i) ring[i] = i;

    int guard = 0;  // passes without finding an ear: the polygon is not simple
    size_t i = 0;
    while (ring.size() > 3) {
        const size_t m = ring.size();
        const int ia = ring[(i + m - 1) % m], ib = ring[i % m], ic = ring[(i + 1) % m];
        const Vec2 a = p[ia], b = p[ib], c = p[ic];
        const float turn = Cross(a, b, c) * orientation;
        if (turn == 0) {  // b lies on the line ac: it adds no area, drop it
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i % m));
            if (i >= ring.size()) i = 0;
            continue;
        }
        bool ear = turn > 0;
        for (size_t k = 0; ear && k < m; ++k) {
            const int j = ring[k];
            if (j == ia || j == ib || j == ic) continue;
            if (InTriangle(p[j], a, b, c, orientation)) ear = false;
        }
        if (ear) {
            out.insert(out.end(), {ia, ib, ic});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i % m));
            guard = 0;
            if (i >= ring.size()) i = 0;
        } else {
            i = (i + 1) % m;
            if (++guard > static_cast<int>(m)) return false;
        }
    }
    out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return true;
}

}  // namespace engine::render
