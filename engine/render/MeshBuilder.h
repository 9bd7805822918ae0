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
    // Rounds every vertex from now on to whole pixels (for SDL's software renderer, see Painter).
    void SetSnapToPixels(bool snap) { snap_ = snap; }
    // Puts triangles whose three vertices are opaque in SolidIndices() from now on, so they can
    // be drawn without blending (SDL's software renderer blends each triangle through a scratch
    // surface, which costs more than the filling itself).
    void SetSplitOpaque(bool split) { splitOpaque_ = split; }
    bool Empty() const { return indices_.empty() && solidIndices_.empty(); }
    int AddVertex(Vec2 p, SDL_Color c);
    void AddTriangle(int a, int b, int c);

    // A closed outline (convex or simple concave) filled with a feathered rim.
    void AddFill(std::span<const Vec2> outline, SDL_Color c);
    // A band of `thickness` centred on a closed outline, feathered on both sides. Bands thinner
    // than a pixel are drawn one pixel wide and proportionally fainter.
    void AddStroke(std::span<const Vec2> outline, float thickness, SDL_Color c);
    // Fast paths that build the rims directly instead of offsetting an outline.
    void AddCircleFill(Vec2 center, float radius, SDL_Color c);
    void AddCircleStroke(Vec2 center, float radius, float thickness, SDL_Color c);
    void AddRoundedRectFill(RectF r, float radius, SDL_Color c);
    void AddRoundedRectStroke(RectF r, float radius, float thickness, SDL_Color c);
    void AddLine(Vec2 a, Vec2 b, float thickness, SDL_Color c);

    const std::vector<SDL_Vertex>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }
    const std::vector<int>& SolidIndices() const { return solidIndices_; }

private:
    int AddRing(std::span<const Vec2> ring, SDL_Color c);
    void AddBand(int innerFirst, int outerFirst, int count);
    void AddFan(int first, int count);
    // Unit directions of an n-gon starting at angle 0, computed once per n.
    const std::vector<Vec2>& UnitCircle(int segments);
    int AddCircleRing(Vec2 center, float radius, const std::vector<Vec2>& unit, SDL_Color c);
    int AddRoundedRectRing(RectF r, float radius, float offset, int cornerSegments, SDL_Color c);
    static void StrokeProfile(float thickness, SDL_Color& c, float offsets[4]);

    bool snap_ = false;
    bool splitOpaque_ = false;
    std::vector<int> solidIndices_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Vec2> outline_, scratch_;
    std::vector<int> triangles_;
    std::vector<std::vector<Vec2>> unitCircles_;  // by segment count
};

}  // namespace engine::render
