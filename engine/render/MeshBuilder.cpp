/*
 * Turns shapes into indexed, coloured triangles gathered in shared vertex and index lists. Each
 * shape is laid down as rings of vertices with equal counts, at set distances from its true edge;
 * fans or triangulation fill the innermost ring and AddBand joins neighbouring rings. The
 * outermost ring has zero alpha, which gives the soft rim. General outlines are offset through
 * Geometry, while circles and rounded rectangles scale cached unit directions. The scratch vectors
 * are reused between calls, so one builder serves one thread at a time.
 */
#include "MeshBuilder.h"

#include <algorithm>
#include <cmath>

#include "Geometry.h"
#include "Triangulate.h"

namespace engine::render {

namespace {
constexpr float kFeather = 0.5f;  // half the rim width, pixels

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(math::Clamp01(v) * 255.0f)); }

// Keeps the colour channels, so the rim fades in alpha alone and does not shift towards black.
SDL_Color Transparent(SDL_Color c) { return {c.r, c.g, c.b, 0}; }
}  // namespace

SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// The snap and split settings and the cached unit circles survive.
void MeshBuilder::Clear() {
    vertices_.clear();
    indices_.clear();
    solidIndices_.clear();
}

int MeshBuilder::AddVertex(Vec2 p, SDL_Color c) {
    // Floor of v + 0.5 sends halves upward on both sides of zero (-0.5 to 0, 0.5 to 1), so
    // rounding does not change direction at the origin.
    if (snap_) p = {std::floor(p.x + 0.5f), std::floor(p.y + 0.5f)};
    vertices_.push_back(SDL_Vertex{{p.x, p.y}, c, {0, 0}});
    return static_cast<int>(vertices_.size()) - 1;
}

void MeshBuilder::AddTriangle(int a, int b, int c) {
    // Rim triangles touch a transparent vertex and so stay in the blended list. No order is
    // recorded between the two lists.
    const bool solid = splitOpaque_ && vertices_[a].color.a == 255 && vertices_[b].color.a == 255 &&
                       vertices_[c].color.a == 255;
    auto& list = solid ? solidIndices_ : indices_;
    list.push_back(a);
    list.push_back(b);
    list.push_back(c);
}

int MeshBuilder::AddRing(std::span<const Vec2> ring, SDL_Color c) {
    const int first = static_cast<int>(vertices_.size());
    for (Vec2 p : ring) AddVertex(p, c);
    return first;
}

// Both rings need count consecutive vertices, with equal positions in each ring facing each other.
// The last quad wraps to vertex 0, closing the band.
void MeshBuilder::AddBand(int innerFirst, int outerFirst, int count) {
    indices_.reserve(indices_.size() + static_cast<size_t>(count) * 6);
    for (int i = 0; i < count; ++i) {
        const int j = i + 1 == count ? 0 : i + 1;
        AddTriangle(innerFirst + i, outerFirst + i, outerFirst + j);
        AddTriangle(innerFirst + i, outerFirst + j, innerFirst + j);
    }
}

void MeshBuilder::AddFill(std::span<const Vec2> outline, SDL_Color c) {
    outline_.assign(outline.begin(), outline.end());
    RemoveRepeatedPoints(outline_);
    const int n = static_cast<int>(outline_.size());
    // Degenerate outlines leave before any vertex is added, so the mesh stays unchanged.
    if (n < 3 || std::fabs(SignedArea(outline_)) < 1e-6f) return;

    triangles_.clear();
    if (IsConvex(outline_)) {
        for (int i = 1; i + 1 < n; ++i) triangles_.insert(triangles_.end(), {0, i, i + 1});
    } else {
        TriangulatePolygon(outline_, triangles_);  // a self-crossing outline fills what it can
    }

    // The triangles were found on the cleaned outline, but their indices fit this inner ring as
    // well, since offsetting keeps the count and order of points.
    OffsetOutline(outline_, -kFeather, scratch_);
    const int inner = AddRing(scratch_, c);
    OffsetOutline(outline_, kFeather, scratch_);
    const int outer = AddRing(scratch_, Transparent(c));
    for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        AddTriangle(inner + triangles_[t], inner + triangles_[t + 1], inner + triangles_[t + 2]);
    }
    AddBand(inner, outer, n);
}

void MeshBuilder::AddStroke(std::span<const Vec2> outline, float thickness, SDL_Color c) {
    if (!(thickness > 0)) return;
    outline_.assign(outline.begin(), outline.end());
    RemoveRepeatedPoints(outline_);
    const int n = static_cast<int>(outline_.size());
    if (n < 3) return;
    if (thickness < 1.0f) c.a = static_cast<Uint8>(std::lround(c.a * thickness));
    const float half = std::max(thickness, 1.0f) * 0.5f;

    // For thickness 3 the rings lie at -2, -1, 1 and 2: full colour between the middle two, fading
    // over one pixel on each side. At thickness 1 the middle two coincide and only the fades
    // remain.
    const float offsets[4] = {-(half + kFeather), -(half - kFeather), half - kFeather, half + kFeather};
    int first[4];
    for (int k = 0; k < 4; ++k) {
        OffsetOutline(outline_, offsets[k], scratch_);
        first[k] = AddRing(scratch_, (k == 0 || k == 3) ? Transparent(c) : c);
    }
    for (int k = 0; k < 3; ++k) AddBand(first[k], first[k + 1], n);
}

void MeshBuilder::AddFan(int first, int count) {
    for (int i = 1; i + 1 < count; ++i) AddTriangle(first, first + i, first + i + 1);
}

// The returned reference is good only until a call with a larger count, as the resize may move the
// stored vectors.
const std::vector<Vec2>& MeshBuilder::UnitCircle(int segments) {
    if (static_cast<int>(unitCircles_.size()) <= segments) unitCircles_.resize(segments + 1);
    auto& unit = unitCircles_[segments];
    if (unit.empty()) AppendCircle(unit, {0, 0}, 1.0f, segments);
    return unit;
}

int MeshBuilder::AddCircleRing(Vec2 center, float radius, const std::vector<Vec2>& unit, SDL_Color c) {
    const int first = static_cast<int>(vertices_.size());
    for (Vec2 d : unit) AddVertex(center + d * radius, c);
    return first;
}

// Thickness 0.5 with alpha 200 becomes a one-pixel stroke with alpha 100. The colour is changed in
// place, so this must run before the rings are added.
void MeshBuilder::StrokeProfile(float thickness, SDL_Color& c, float offsets[4]) {
    if (thickness < 1.0f) c.a = static_cast<Uint8>(std::lround(c.a * thickness));
    const float half = std::max(thickness, 1.0f) * 0.5f;
    offsets[0] = -(half + kFeather);
    offsets[1] = -(half - kFeather);
    offsets[2] = half - kFeather;
    offsets[3] = half + kFeather;
}

void MeshBuilder::AddCircleFill(Vec2 center, float radius, SDL_Color c) {
    if (!(radius > 0)) return;
    const auto& unit = UnitCircle(SegmentsForRadius(radius));
    const int n = static_cast<int>(unit.size());
    // Below half a pixel of radius the inner ring shrinks to the centre instead of turning inside
    // out; its vertices stay, so the band still matches.
    const int inner = AddCircleRing(center, std::max(radius - kFeather, 0.0f), unit, c);
    const int outer = AddCircleRing(center, radius + kFeather, unit, Transparent(c));
    AddFan(inner, n);
    AddBand(inner, outer, n);
}

void MeshBuilder::AddCircleStroke(Vec2 center, float radius, float thickness, SDL_Color c) {
    if (!(radius > 0) || !(thickness > 0)) return;
    float offsets[4];
    StrokeProfile(thickness, c, offsets);
    // All four rings share one count, so it is chosen for the outermost, which needs the most
    // segments.
    const auto& unit = UnitCircle(SegmentsForRadius(radius + offsets[3]));
    const int n = static_cast<int>(unit.size());
    int first[4];
    for (int k = 0; k < 4; ++k) {
        first[k] = AddCircleRing(center, std::max(radius + offsets[k], 0.0f), unit,
                                 (k == 0 || k == 3) ? Transparent(c) : c);
    }
    for (int k = 0; k < 3; ++k) AddBand(first[k], first[k + 1], n);
}

// Each ring gets 4 * (cs + 1) vertices whatever the offset, so rings of the same cs can be banded
// together.
int MeshBuilder::AddRoundedRectRing(RectF r, float radius, float offset, int cs, SDL_Color c) {
    // The outline moved by `offset` keeps the corner centres and grows the radius by it; where
    // the radius would turn negative the corner is sharp, at the centre plus the diagonal.
    const auto& unit = UnitCircle(4 * cs);
    const Vec2 centres[4] = {{r.x + r.w - radius, r.y + radius},
                             {r.x + r.w - radius, r.y + r.h - radius},
                             {r.x + radius, r.y + r.h - radius},
                             {r.x + radius, r.y + radius}};
    const Vec2 diagonals[4] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    const float rr = radius + offset;
    const int first = static_cast<int>(vertices_.size());
    for (int k = 0; k < 4; ++k) {
        // With radius 0 and offset -0.5 the top-right corner moves to (-0.5, +0.5) from the
        // rectangle's own corner. The point is repeated cs + 1 times to keep the count; triangles
        // between the repeats have no area.
        if (rr <= 0) {
            const Vec2 p = centres[k] + diagonals[k] * rr;
            for (int i = 0; i <= cs; ++i) AddVertex(p, c);
            continue;
        }
        // Corner k sweeps from 270 + 90k degrees, that is unit index (3 + k) * cs.
        const int start = (3 + k) * cs;
        // With cs = 2 the unit circle has 8 directions and corner 0 uses 6, 7 and 8, the last
        // wrapping to 0: 270, 315 and 360 degrees. The highest index is 7 * cs, so one subtraction
        // is enough.
        for (int i = 0; i <= cs; ++i) {
            const int u = start + i;
            AddVertex(centres[k] + unit[u >= 4 * cs ? u - 4 * cs : u] * rr, c);
        }
    }
    return first;
}

namespace {
// The division rounds down: radius 8 wants 13 segments and gets 3 steps per corner.
int CornerSegments(float radius) { return std::max(2, SegmentsForRadius(radius) / 4); }
float ClampRadius(RectF r, float radius) { return std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f); }
}  // namespace

void MeshBuilder::AddRoundedRectFill(RectF r, float radius, SDL_Color c) {
    // Checked before ClampRadius, because std::clamp needs an upper bound that is not below the
    // lower one.
    if (!(r.w > 0) || !(r.h > 0)) return;
    radius = ClampRadius(r, radius);
    const int cs = CornerSegments(radius);
    const int n = 4 * (cs + 1);
    const int inner = AddRoundedRectRing(r, radius, -kFeather, cs, c);
    const int outer = AddRoundedRectRing(r, radius, kFeather, cs, Transparent(c));
    AddFan(inner, n);
    AddBand(inner, outer, n);
}

void MeshBuilder::AddRoundedRectStroke(RectF r, float radius, float thickness, SDL_Color c) {
    if (!(r.w > 0) || !(r.h > 0) || !(thickness > 0)) return;
    radius = ClampRadius(r, radius);
    float offsets[4];
    StrokeProfile(thickness, c, offsets);
    const int cs = CornerSegments(radius + offsets[3]);
    const int n = 4 * (cs + 1);
    int first[4];
    for (int k = 0; k < 4; ++k) {
        first[k] = AddRoundedRectRing(r, radius, offsets[k], cs, (k == 0 || k == 3) ? Transparent(c) : c);
    }
    for (int k = 0; k < 3; ++k) AddBand(first[k], first[k + 1], n);
}

void MeshBuilder::AddLine(Vec2 a, Vec2 b, float thickness, SDL_Color c) {
    const Vec2 d = b - a;
    const float len = d.Length();
    if (!(len > 0) || !(thickness > 0)) return;
    if (thickness < 1.0f) {  // hairlines: one pixel wide, fainter
        c.a = static_cast<Uint8>(std::lround(c.a * thickness));
        thickness = 1.0f;
    }
    const Vec2 u = d / len, s{-u.y, u.x};
    const float half = thickness * 0.5f;
    // The ends are feathered like the sides: the solid quad stops half a pixel short of a and b
    // and the outer one reaches half a pixel past them. For thickness 3 the sides lie 1 and 2
    // pixels from the axis.
    const Vec2 ui = u * kFeather, si = s * (half - kFeather), so = s * (half + kFeather);
    const int inner = static_cast<int>(vertices_.size());
    AddVertex(a + ui + si, c);
    AddVertex(b - ui + si, c);
    AddVertex(b - ui - si, c);
    AddVertex(a + ui - si, c);
    const SDL_Color t = Transparent(c);
    // The outer corners follow the same order as the inner four, as AddBand pairs them by
    // position.
    AddVertex(a - ui + so, t);
    AddVertex(b + ui + so, t);
    AddVertex(b + ui - so, t);
    AddVertex(a - ui - so, t);
    AddFan(inner, 4);
    AddBand(inner, inner + 4, 4);
}

}  // namespace engine::render
