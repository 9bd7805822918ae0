#include "MeshBuilder.h"

#include <algorithm>
#include <cmath>

#include "Geometry.h"
#include "Triangulate.h"

namespace engine::render {

namespace {
constexpr float kFeather = 0.5f;  // half the rim width, pixels

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(math::Clamp01(v) * 255.0f)); }

SDL_Color Transparent(SDL_Color c) { return {c.r, c.g, c.b, 0}; }
}  // namespace

SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

void MeshBuilder::Clear() {
    vertices_.clear();
    indices_.clear();
}

int MeshBuilder::AddVertex(Vec2 p, SDL_Color c) {
    vertices_.push_back(SDL_Vertex{{p.x + offset_.x, p.y + offset_.y}, c, {0, 0}});
    return static_cast<int>(vertices_.size()) - 1;
}

void MeshBuilder::AddTriangle(int a, int b, int c) { indices_.insert(indices_.end(), {a, b, c}); }

int MeshBuilder::AddRing(std::span<const Vec2> ring, SDL_Color c) {
    const int first = static_cast<int>(vertices_.size());
    for (Vec2 p : ring) AddVertex(p, c);
    return first;
}

void MeshBuilder::AddBand(int innerFirst, int outerFirst, int count) {
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        AddTriangle(innerFirst + i, outerFirst + i, outerFirst + j);
        AddTriangle(innerFirst + i, outerFirst + j, innerFirst + j);
    }
}

void MeshBuilder::AddFill(std::span<const Vec2> outline, SDL_Color c) {
    outline_.assign(outline.begin(), outline.end());
    RemoveRepeatedPoints(outline_);
    const int n = static_cast<int>(outline_.size());
    if (n < 3 || std::fabs(SignedArea(outline_)) < 1e-6f) return;

    triangles_.clear();
    if (IsConvex(outline_)) {
        for (int i = 1; i + 1 < n; ++i) triangles_.insert(triangles_.end(), {0, i, i + 1});
    } else {
        TriangulatePolygon(outline_, triangles_);  // a self-crossing outline fills what it can
    }

    OffsetOutline(outline_, -kFeather, scratch_);
    const int inner = AddRing(scratch_, c);
    OffsetOutline(outline_, kFeather, scratch_);
    const int outer = AddRing(scratch_, Transparent(c));
    for (int t : triangles_) indices_.push_back(inner + t);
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

    const float offsets[4] = {-(half + kFeather), -(half - kFeather), half - kFeather, half + kFeather};
    int first[4];
    for (int k = 0; k < 4; ++k) {
        OffsetOutline(outline_, offsets[k], scratch_);
        first[k] = AddRing(scratch_, (k == 0 || k == 3) ? Transparent(c) : c);
    }
    for (int k = 0; k < 3; ++k) AddBand(first[k], first[k + 1], n);
}

void MeshBuilder::AddRadialGlow(Vec2 center, float radius, SDL_Color inner, int segments, int rings) {
    if (!(radius > 0) || inner.a == 0) return;
    segments = std::max(segments, 8);
    rings = std::max(rings, 1);
    const int centre = AddVertex(center, inner);
    int previous = -1;
    for (int k = 1; k <= rings; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(rings);
        const float fade = (1.0f - t) * (1.0f - t);
        SDL_Color c = inner;
        c.a = static_cast<Uint8>(std::lround(inner.a * fade));
        scratch_.clear();
        AppendCircle(scratch_, center, radius * t, segments);
        const int ring = AddRing(scratch_, c);
        if (previous < 0) {
            for (int i = 0; i < segments; ++i) AddTriangle(centre, ring + i, ring + (i + 1) % segments);
        } else {
            AddBand(previous, ring, segments);
        }
        previous = ring;
    }
}

}  // namespace engine::render
