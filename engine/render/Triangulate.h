#pragma once
// Triangulation of a simple polygon by ear clipping (O(n^2), fine for the few dozen points a
// shape has). Output indices refer to the input points, three per triangle.
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine::render {

// Returns false when the polygon is not simple (no ear could be found); `out` then holds the
// triangles found so far, which cover part of the shape.
bool TriangulatePolygon(std::span<const Vec2> points, std::vector<int>& out);

}  // namespace engine::render
