#pragma once
// Pure 2D geometry behind the painter's shapes: outlines of circles and rounded rectangles, and
// offsetting an outline inwards or outwards (the 1-px feathered rim that makes edges look smooth).
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine::render {

// Segments for a full circle so that no chord strays more than a quarter pixel from the arc.
int SegmentsForRadius(float radius);

// Appends a full circle outline (segments points, no repeated first point).
void AppendCircle(std::vector<Vec2>& out, Vec2 center, float radius, int segments);

// Appends a rounded rectangle outline: four corner arcs of cornerSegments + 1 points each. A radius
// of 0 repeats each corner point; callers that offset the outline remove the repeats first.
void AppendRoundedRect(std::vector<Vec2>& out, RectF r, float radius, int cornerSegments);

// Shoelace area; positive when the points run clockwise on screen (y down).
float SignedArea(std::span<const Vec2> points);

bool IsConvex(std::span<const Vec2> points);

// Drops consecutive points closer than epsilon (and a last point equal to the first).
void RemoveRepeatedPoints(std::vector<Vec2>& points, float epsilon = 1e-4f);

// Moves every vertex of a closed outline by `distance` along its mitred normal: outwards when
// positive, inwards when negative. The miter is limited so that spikes stay bounded.
void OffsetOutline(std::span<const Vec2> outline, float distance, std::vector<Vec2>& out);

}  // namespace engine::render
