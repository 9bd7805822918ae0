#pragma once
// Collects coloured triangles for one SDL_RenderGeometry call. Filled shapes get a 1-px rim that
// fades to transparent across the true edge, which reads as anti-aliasing at no extra cost.
#include <SDL_render.h>

#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine::render {

SDL_Color ToSdl(Color c);

class MeshBuilder {
public:
    void Clear();
    // Added to every vertex from now on.
    void SetOffset(Vec2 offset) { offset_ = offset; }
    bool Empty() const { return indices_.empty(); }
    int AddVertex(Vec2 p, SDL_Color c);
    void AddTriangle(int a, int b, int c);

    // A closed outline (convex or simple concave) filled with a feathered rim.
    void AddFill(std::span<const Vec2> outline, SDL_Color c);
    // A band of `thickness` centred on a closed outline, feathered on both sides. Bands thinner
    // than a pixel are drawn one pixel wide and proportionally fainter.
    void AddStroke(std::span<const Vec2> outline, float thickness, SDL_Color c);
    // A fan from a centre colour to a transparent rim, fading as (1 - t)^2 across `rings` bands.
    void AddRadialGlow(Vec2 center, float radius, SDL_Color inner, int segments, int rings);

    const std::vector<SDL_Vertex>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }

private:
    int AddRing(std::span<const Vec2> ring, SDL_Color c);
    void AddBand(int innerFirst, int outerFirst, int count);

    Vec2 offset_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Vec2> outline_, scratch_;
    std::vector<int> triangles_;
};

}  // namespace engine::render
