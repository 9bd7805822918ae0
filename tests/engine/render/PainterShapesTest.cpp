/*
 * Draws filled and stroked shapes on a black surface and checks chosen pixels near their edges.
 * Simple shapes run through one parameterised test, where a case supplies a drawing function and
 * two lists of pixels, those that must be red and those that must stay black. Separate tests cover
 * what a few sample points cannot show: line width at fractional positions, blending, soft edges,
 * gradients, glows, clipping, unusable coordinates and incomplete triangle data.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "PainterFixture.h"

namespace engine::testing {
namespace {

const Color kRed{1, 0, 0, 1};
const Rgba kRedPx{255, 0, 0, 255};
const Rgba kBlackPx{0, 0, 0, 255};

// One row of the parameter table. The probes are chosen by hand from the geometry in draw, so a
// change to a shape's numbers means working out both lists again.
struct ShapeCase {
    const char* name;
    std::function<void(Painter&)> draw;
    std::vector<std::pair<int, int>> inside;   // pixels that must be the shape's colour
    std::vector<std::pair<int, int>> outside;  // pixels that must stay untouched
};

class ShapeDrawing : public PainterTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeDrawing, ColoursItsInsideAndLeavesTheRestAlone) {
    GetParam().draw(*painter_);
    for (auto [x, y] : GetParam().inside) {
        SCOPED_TRACE(::testing::Message() << "inside " << x << "," << y);
        ExpectNear(At(x, y), kRedPx);
    }
    for (auto [x, y] : GetParam().outside) {
        SCOPED_TRACE(::testing::Message() << "outside " << x << "," << y);
        // Zero tolerance here, unlike the two levels allowed inside: even a faint fringe outside
        // the shape fails.
        ExpectNear(At(x, y), kBlackPx, 0);
    }
}

// An L with a top bar over y 20..40 and a leg over x 20..40 down to y 100. The probe (60, 70) lies
// in the notch, which a fill that treated the outline as convex could cover.
const Vec2 kL[] = {{20, 20}, {80, 20}, {80, 40}, {40, 40}, {40, 100}, {20, 100}};
// The slanted edge runs along x + y = 200. (170, 23) sums to 193 and is inside, while (150, 70)
// sums to 220 and is outside.
const Vec2 kTriangle[] = {{100, 20}, {180, 20}, {100, 100}};

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeDrawing,
    ::testing::Values(
        ShapeCase{"Rect",
                  [](Painter& p) {
                      // Covers x 20..79 and y 30..69: the right and bottom edges are exclusive, so
                      // (79, 69) is red but (80, 50) and (50, 70) are not.
                      p.FillRect({20, 30, 60, 40}, kRed);
                  },
                  {{21, 31}, {50, 50}, {79, 69}},
                  {{19, 50}, {80, 50}, {50, 29}, {50, 70}}},
        ShapeCase{"RoundedRect",
                  [](Painter& p) {
                      // The top left corner arc is centred on (40, 50). (22, 32) lies 18 away on
                      // both axes, about 25.5 in all, which exceeds the radius of 20.
                      p.FillRoundedRect({20, 30, 100, 60}, 20, kRed);
                  },
                  {{70, 60}, {21, 60}, {70, 31}},
                  {{22, 32}, {118, 88}, {70, 93}, {123, 60}}},
        ShapeCase{"Circle",
                  [](Painter& p) {
                      // (70, 50) is 30 away on both axes, about 42.4 from the centre, so it is
                      // outside the circle though inside its bounding square.
                      p.FillCircle({100, 80}, 40, kRed);
                  },
                  {{100, 80}, {100, 42}, {138, 80}},
                  {{100, 37}, {143, 80}, {70, 50}, {130, 110}}},
        ShapeCase{"ConcavePolygon",
                  [](Painter& p) { p.FillPolygon(kL, kRed); },
                  {{30, 30}, {75, 30}, {30, 95}},
                  {{60, 70}, {45, 45}, {85, 30}, {30, 104}}},
        ShapeCase{"ConvexPolygon",
                  [](Painter& p) { p.FillPolygon(kTriangle, kRed); },
                  {{110, 30}, {170, 23}},
                  {{170, 90}, {150, 70}}},
        ShapeCase{"Line",
                  [](Painter& p) {
                      // Six thick and centred on y 80, the line spans y 77 to 83. The end probes
                      // sit five pixels beyond the end points.
                      p.DrawLine({20, 80}, {180, 80}, 6, kRed);
                  },
                  {{100, 78}, {100, 81}, {25, 80}},
                  {{100, 75}, {100, 85}, {15, 80}, {185, 80}}},
        ShapeCase{"StrokeCircle",
                  [](Painter& p) {
                      // The stroke straddles the radius, covering distances 37 to 43. The probes
                      // at 30 and 45 check that neither side spreads.
                      p.StrokeCircle({100, 80}, 40, 6, kRed);
                  },
                  {{100, 40}, {140, 80}, {60, 80}},
                  {{100, 80}, {100, 50}, {100, 35}}},
        ShapeCase{"StrokeRoundedRect",
                  [](Painter& p) {
                      // The stroke is centred on the rectangle's edge, two pixels to each side.
                      // (22, 22) is about 19.8 from the corner centre (36, 36), beyond the arc's
                      // outer radius of 18, so a square corner would fail.
                      p.StrokeRoundedRect({20, 20, 160, 120}, 16, 4, kRed);
                  },
                  {{100, 20}, {20, 80}, {180, 80}, {100, 140}},
                  {{100, 80}, {100, 26}, {100, 15}, {22, 22}}},
        ShapeCase{"Triangles",
                  [](Painter& p) {
                      // Two separate right triangles. (80, 80) lies between them and catches
                      // vertices joined across the two groups.
                      const Vec2 v[] = {{10, 10}, {60, 10}, {10, 60}, {100, 100}, {150, 100}, {100, 150}};
                      const Color c[] = {kRed, kRed, kRed, kRed, kRed, kRed};
                      p.FillTriangles(v, c);
                  },
                  {{20, 20}, {110, 110}},
                  {{55, 55}, {145, 145}, {80, 80}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Coverage profile across a line: one unbroken run of lit pixels whose sum is the thickness.
void ExpectSolidProfile(const std::vector<int>& profile, float thickness, const std::string& what) {
    // Brightness is summed as coverage, so a one pixel line split over two pixels at 127 gives 254
    // / 255, about 1.0, just as one full pixel would.
    int first = -1, last = -1, sum = 0;
    for (int i = 0; i < static_cast<int>(profile.size()); ++i) {
        sum += profile[i];
        if (profile[i] > 0) {
            if (first < 0) first = i;
            last = i;
        }
    }
    // Stops the helper here, since the loop below would otherwise start at index -1.
    ASSERT_GE(first, 0) << what << ": nothing drawn";
    for (int i = first; i <= last; ++i) EXPECT_GT(profile[i], 0) << what << ": a hole at " << i;
    EXPECT_NEAR(sum / 255.0f, thickness, 0.55f) << what;
}

TEST_F(PainterTest, LinesAndOutlinesKeepTheirWidth) {
    for (float t : {1.0f, 2.0f, 2.5f, 3.5f}) {
        // Whole, half and quarter positions shift how the edges fall on the pixel grid, where
        // rounding could make a line thinner or wider.
        for (float x : {50.0f, 50.5f, 50.25f, 50.75f}) {
            painter_->Clear(Color::Black());
            painter_->DrawLine({x, 0}, {x, kH}, t, Color::White());
            painter_->DrawLine({0, x}, {kW, x}, t, Color::White());
            const auto& p = Pixels();
            std::vector<int> across, down;
            // The profiles are taken at y 120 and x 150, far from where the two lines cross near
            // 50. The widest case ends at 50.75 + 1.75 = 52.5, well inside the window of 40 to 59.
            for (int i = 40; i < 60; ++i) {
                across.push_back(p[(static_cast<size_t>(120) * kW + i) * 4]);
                down.push_back(p[(static_cast<size_t>(i) * kW + 150) * 4]);
            }
            const std::string where = " thickness " + std::to_string(t) + " at " + std::to_string(x);
            ExpectSolidProfile(across, t, "vertical" + where);
            ExpectSolidProfile(down, t, "horizontal" + where);
        }
    }
    painter_->Clear(Color::Black());
    painter_->StrokeRoundedRect({20.25f, 20, 100, 100}, 10, 2.5f, Color::White());
    std::vector<int> side;
    // Row 70 crosses the straight left side, away from the rounded corners, so the profile
    // measures the stroke squarely.
    for (int i = 10; i < 30; ++i) side.push_back(At(i, 70)[0]);
    ExpectSolidProfile(side, 2.5f, "outline");
}

TEST_F(PainterTest, AlphaBlendsOverWhatIsThere) {
    painter_->FillRect({0, 0, kW, kH}, Color{0, 0, 1, 1});
    painter_->FillCircle({100, 80}, 30, Color{1, 1, 1, 0.5f});
    // Half white over blue lifts red and green to about 128, while blue stays at 255 because both
    // colours have it full.
    ExpectNear(At(100, 80), {128, 128, 255, 255}, 3);
    ExpectNear(At(10, 10), {0, 0, 255, 255}, 0);
}

TEST_F(PainterTest, FeatheredEdgeIsHalfwayOnTheTrueEdge) {
    // A circle's rim fades across one pixel: the pixel the edge passes through is partly covered.
    painter_->FillCircle({100.5f, 80.5f}, 30, Color::White());
    // The rim is at x 100.5 + 30 = 130.5, the middle of pixel 130, so about half of that pixel is
    // covered. The wide bounds rule out a hard edge without fixing an exact value.
    const Rgba edge = At(130, 80);
    EXPECT_GT(edge[0], 60);
    EXPECT_LT(edge[0], 200);
}

TEST_F(PainterTest, VerticalGradientRunsFromTopColourToBottomColour) {
    painter_->FillVerticalGradient({0, 0, kW, kH}, Color{1, 0, 0, 1}, Color{0, 0, 1, 1});
    ExpectNear(At(100, 0), {255, 0, 0, 255}, 4);
    ExpectNear(At(100, kH - 1), {0, 0, 255, 255}, 4);
    ExpectNear(At(100, kH / 2), {128, 0, 128, 255}, 6);
}

TEST_F(PainterTest, RadialGlowFadesOutwardsToNothing) {
    painter_->FillRadialGlow({100, 80}, 50, Color::White());
    // Samples lie 0, 25 and 48 pixels from the centre of a glow with radius 50. The later probe at
    // 152 is past the rim and must stay black.
    const int centre = At(100, 80)[0], mid = At(125, 80)[0], rim = At(148, 80)[0];
    EXPECT_GT(centre, 240);
    EXPECT_LT(mid, centre);
    EXPECT_GT(mid, rim);
    EXPECT_LT(rim, 12);
    ExpectNear(At(152, 80), kBlackPx, 0);
}

TEST_F(PainterTest, ClipLimitsDrawingAndAnEmptyClipHidesEverything) {
    painter_->SetClip(RectF{50, 40, 50, 40});
    painter_->FillRect({0, 0, kW, kH}, kRed);
    ExpectNear(At(60, 50), kRedPx);
    ExpectNear(At(40, 50), kBlackPx, 0);
    ExpectNear(At(60, 90), kBlackPx, 0);

    painter_->Clear(Color::Black());
    // A clip with zero width must hide everything and must not be taken for no clip at all, which
    // is what nullopt asks for below.
    painter_->SetClip(RectF{50, 40, 0, 40});
    painter_->FillRect({0, 0, kW, kH}, kRed);
    painter_->FillCircle({100, 80}, 50, kRed);
    painter_->DrawText("hidden", {10, 10}, 20, kRed);
    EXPECT_EQ(LitPixels(0, 0, kW, kH), 0);

    painter_->SetClip(std::nullopt);
    painter_->FillRect({0, 0, kW, kH}, kRed);
    ExpectNear(At(5, 5), kRedPx);
}

TEST_F(PainterTest, NonFiniteOrHugeCoordinatesDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    painter_->FillCircle({nan, 10}, 20, kRed);
    painter_->FillCircle({10, 10}, inf, kRed);
    painter_->FillRoundedRect({0, 0, inf, 10}, 3, kRed);
    // This end point is finite, so a test for NaN and infinity alone would let it through.
    painter_->DrawLine({0, 0}, {1e12f, 5}, 3, kRed);
    const Vec2 poly[] = {{0, 0}, {nan, 0}, {10, 10}};
    painter_->FillPolygon(poly, kRed);
    painter_->FillRect({nan, 0, 10, 10}, kRed);
    EXPECT_EQ(LitPixels(0, 0, kW, kH), 0);
}

TEST_F(PainterTest, TrianglesUseOnlyWholeTrianglesThatHaveColours) {
    const Vec2 v[] = {{10, 10}, {60, 10}, {10, 60}, {100, 100}, {150, 100}, {100, 150}};
    // Four colours cover the first three vertices and one vertex of the second triangle, which is
    // therefore skipped whole.
    const Color c[] = {kRed, kRed, kRed, kRed};  // the second triangle has no colours
    painter_->FillTriangles(v, c);
    ExpectNear(At(20, 20), kRedPx);
    ExpectNear(At(110, 110), kBlackPx, 0);
}

TEST_F(PainterTest, WidthAndHeightAreTheSurfaceSize) {
    EXPECT_EQ(painter_->Width(), kW);
    EXPECT_EQ(painter_->Height(), kH);
}

}  // namespace
}  // namespace engine::testing
