/*
 * Checks the outline helpers and the polygon triangulation on shapes whose areas can be worked out
 * by hand. Areas are compared instead of exact points, so the tests do not fix where an outline
 * starts or which triangles are chosen. SignedArea changes sign with the winding, hence the
 * absolute values where both directions are tried. Broken input such as NaN, spikes and crossing
 * outlines has to give bounded results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Geometry.h"
#include "Triangulate.h"

namespace engine::render {
namespace {

TEST(Geometry, CircleSegmentsKeepChordsWithinAQuarterPixel) {
    for (float r : {1.0f, 4.0f, 20.0f, 100.0f, 400.0f}) {
        const int n = SegmentsForRadius(r);
        // The sagitta is the widest gap between a chord and its arc. At radius 100 a quarter pixel
        // needs at least 45 segments.
        const float sagitta = r * (1.0f - std::cos(math::Pi / static_cast<float>(n)));
        EXPECT_LE(sagitta, 0.25f + 1e-4f) << "radius " << r;
    }
    EXPECT_LT(SegmentsForRadius(10), SegmentsForRadius(100));
    EXPECT_EQ(SegmentsForRadius(1e9f), 256);  // bounded for absurd sizes
    EXPECT_EQ(SegmentsForRadius(std::nanf("")), 8);
}

TEST(Geometry, RoundedRectOutlineEnclosesTheExpectedArea) {
    struct Case {
        RectF r;
        float radius;
    };
    for (const Case c : {Case{{0, 0, 100, 60}, 10}, Case{{5, 5, 40, 40}, 20}, Case{{0, 0, 30, 10}, 99}}) {
        std::vector<Vec2> pts;
        AppendRoundedRect(pts, c.r, c.radius, 64);
        // A radius cannot exceed half the shorter side, so 99 on a 30 by 10 rectangle counts as 5.
        // The four corners then cut (4 - pi) * 25, about 21.5, from the area of 300.
        const float rad = std::min(c.radius, std::min(c.r.w, c.r.h) / 2);
        const float expected = c.r.w * c.r.h - (4.0f - math::Pi) * rad * rad;
        EXPECT_NEAR(SignedArea(pts), expected, expected * 0.002f);
        EXPECT_TRUE(IsConvex(pts));
    }
}

TEST(Geometry, OffsetMovesASquaresEdgesByTheDistanceInBothWindings) {
    std::vector<Vec2> cw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<Vec2> ccw(cw.rbegin(), cw.rend());
    for (const auto* square : {&cw, &ccw}) {
        std::vector<Vec2> out;
        OffsetOutline(*square, 1.0f, out);
        ASSERT_EQ(out.size(), 4u);
        // Moving each edge out by 1 turns the 10 by 10 square into 12 by 12, and moving it in by 1
        // below gives 8 by 8.
        EXPECT_NEAR(std::fabs(SignedArea(out)), 144.0f, 1e-3f);
        OffsetOutline(*square, -1.0f, out);
        EXPECT_NEAR(std::fabs(SignedArea(out)), 64.0f, 1e-3f);
    }
}

TEST(Geometry, OffsetOfASpikeStaysBounded) {
    // The tip is so sharp that extending the offset edges until they meet would put the corner
    // about 50 away. The bound of 2 is four times the offset distance.
    const std::vector<Vec2> spike = {{0, 0}, {100, 1}, {0, 2}};
    std::vector<Vec2> out;
    OffsetOutline(spike, 0.5f, out);
    for (size_t i = 0; i < spike.size(); ++i) EXPECT_LE(Vec2::Distance(out[i], spike[i]), 2.0f + 1e-4f);
}

TEST(Geometry, RepeatedPointsAndAClosingCopyAreRemoved) {
    std::vector<Vec2> pts = {{0, 0}, {0, 0}, {5, 0}, {5, 5}, {5, 5}, {0, 0}};
    RemoveRepeatedPoints(pts);
    EXPECT_EQ(pts, (std::vector<Vec2>{{0, 0}, {5, 0}, {5, 5}}));
}

// Adds up the triangles' absolute areas and reports whether all turn the same way as the polygon.
// The second answer is needed because absolute areas hide a flipped triangle; one with zero area
// counts as a failure too.
float TrianglesArea(const std::vector<Vec2>& p, const std::vector<int>& idx, bool& allSameTurn) {
    float sum = 0;
    allSameTurn = true;
    const float sign = SignedArea(p) >= 0 ? 1.0f : -1.0f;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vec2 tri[3] = {p[idx[i]], p[idx[i + 1]], p[idx[i + 2]]};
        const float a = SignedArea(tri);
        if (a * sign <= 0) allSameTurn = false;
        sum += std::fabs(a);
    }
    return sum;
}

TEST(Triangulate, ConcaveShapesAreCoveredExactly) {
    const std::vector<std::vector<Vec2>> shapes = {
        {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}},                  // L
        {{0, 0}, {10, 8}, {20, 0}, {20, 20}, {0, 20}},                             // notch on top
        {{0, 0}, {20, 0}, {20, 20}, {15, 20}, {15, 5}, {5, 5}, {5, 20}, {0, 20}},  // U
        {{0, 30}, {0, 20}, {0, 10}, {0, 0}, {10, 0}, {10, 30}},                    // collinear points
    };
    for (const auto& shape : shapes) {
        // Both windings must work, since callers may list the points either way round.
        for (bool reversed : {false, true}) {
            std::vector<Vec2> p = shape;
            if (reversed) std::reverse(p.begin(), p.end());
            std::vector<int> idx;
            ASSERT_TRUE(TriangulatePolygon(p, idx));
            bool sameTurn = false;
            EXPECT_NEAR(TrianglesArea(p, idx, sameTurn), std::fabs(SignedArea(p)), 1e-3f);
            EXPECT_TRUE(sameTurn) << "a triangle is flipped";
        }
    }
}

TEST(Triangulate, SelfCrossingOutlinesEndWithValidIndices) {
    const std::vector<std::vector<Vec2>> shapes = {
        {{0, 0}, {10, 10}, {10, 0}, {0, 10}},  // bow tie
        {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {5, -5}},
        {{0, 0}, {10, 0}, {0, 0}, {10, 0}, {5, 5}},  // folded back on itself
    };
    for (const auto& shape : shapes) {
        std::vector<int> idx;
        // The return value is left open here. Whether or not it succeeds, the indices must come in
        // whole triples and stay within the shape's points.
        TriangulatePolygon(shape, idx);
        EXPECT_EQ(idx.size() % 3, 0u);
        for (int i : idx) {
            EXPECT_GE(i, 0);
            EXPECT_LT(i, static_cast<int>(shape.size()));
        }
    }
}

}  // namespace
}  // namespace engine::render
