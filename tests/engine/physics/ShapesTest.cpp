// Overlap tests of circles, boxes and convex polygons, touching counted as overlapping.
#include <gtest/gtest.h>

#include "engine/physics/Shapes.h"

namespace {

using engine::Vec2;
using engine::physics::Overlap;
using engine::physics::WorldShape;

// Feeds a table of shape pairs to Overlap, each pair in both orders, and checks how a box's
// corners are placed and how a polygon of too few points behaves. Each row's text names the case
// in a failure.
struct Case {
    const char* what;
    WorldShape a, b;
    bool overlap;
};

// The given point is the middle of the base, which is 2 wide; the tip lies 1 above it.
WorldShape Tri(Vec2 o) {
    Vec2 p[3] = {{o.x - 1, o.y}, {o.x + 1, o.y}, {o.x, o.y + 1}};
    return WorldShape::Polygon(p, 3);
}

TEST(Shapes, OverlapTable) {
    // Box sizes are half extents, so {1, 1} spans -1 to 1. The circle at 1.6, 1.6 is 0.6 x 1.414 =
    // 0.85 from the corner, beyond its radius of 0.8; at 1.5, 1.5 the distance is 0.71 and they
    // meet.
    const Case cases[] = {
        {"circles apart", WorldShape::Circle({0, 0}, 1), WorldShape::Circle({2.01f, 0}, 1), false},
        {"circles touching", WorldShape::Circle({0, 0}, 1), WorldShape::Circle({2, 0}, 1), true},
        {"circle inside box", WorldShape::Circle({0, 0}, 0.1f), WorldShape::Box({0, 0}, {1, 1}, 0), true},
        {"circle off a box corner", WorldShape::Circle({1.6f, 1.6f}, 0.8f),
         WorldShape::Box({0, 0}, {1, 1}, 0), false},
        {"circle on a box corner", WorldShape::Circle({1.5f, 1.5f}, 0.8f), WorldShape::Box({0, 0}, {1, 1}, 0),
         true},
        {"circle off a turned box", WorldShape::Circle({1.3f, 1.3f}, 0.2f),
         WorldShape::Box({0, 0}, {1, 1}, 45), false},
        {"circle at a turned box's tip", WorldShape::Circle({1.5f, 0}, 0.1f),
         WorldShape::Box({0, 0}, {1, 1}, 45), true},
        {"boxes corner to corner, turned", WorldShape::Box({0, 0}, {1, 1}, 45),
         WorldShape::Box({2.3f, 0}, {1, 1}, 0), true},
        {"boxes parted along a diagonal", WorldShape::Box({0, 0}, {1, 1}, 45),
         WorldShape::Box({2.2f, 2.2f}, {1, 1}, 0), false},
        {"thin line through a box", WorldShape::Box({0, 0}, {3, 0.05f}, 0),
         WorldShape::Box({2, 0.5f}, {0.3f, 0.5f}, 0), true},
        {"triangle above a circle", Tri({0, 0.5f}), WorldShape::Circle({0, 0}, 0.4f), false},
        {"triangle over a circle", Tri({0, 0.3f}), WorldShape::Circle({0, 0}, 0.4f), true},
        {"bounds overlap, shapes do not", Tri({0, 0}), WorldShape::Box({1.1f, 0.9f}, {0.2f, 0.2f}, 0), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Overlap(c.a, c.b), c.overlap) << c.what;
        EXPECT_EQ(Overlap(c.b, c.a), c.overlap) << c.what << " (swapped)";
    }
}

TEST(Shapes, BoxCornersFollowTheRotation) {
    WorldShape b = WorldShape::Box({1, 2}, {2, 1}, 90);
    ASSERT_EQ(b.count, 4);
    EXPECT_NEAR(b.center.x, 1, 1e-5);
    EXPECT_NEAR(b.center.y, 2, 1e-5);
    // The radius reaches from the center to a corner: the root of 2 x 2 + 1 x 1.
    EXPECT_NEAR(b.radius, std::sqrt(5.0f), 1e-5);
    float maxY = -1e9f;
    for (int i = 0; i < 4; ++i) maxY = std::max(maxY, b.points[i].y);
    // The half extent of 2 now points up from the center at y = 2, so the top is at 4.
    EXPECT_NEAR(maxY, 4, 1e-5) << "turned a quarter, the long side stands up";
}

TEST(Shapes, DegeneratePolygonsOverlapNothing) {
    Vec2 two[2] = {{0, 0}, {1, 0}};
    // The circle is centered on the segment between the two points, so only the missing area can
    // make the answer false.
    EXPECT_FALSE(Overlap(WorldShape::Polygon(two, 2), WorldShape::Circle({0.5f, 0}, 1)));
}

}  // namespace
