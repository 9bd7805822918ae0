// The built-in player's choice of a target point among what it sees coming: it leaves the way of
// bullets, of circles and lasers about to appear, stays where it is when nothing comes, and keeps
// to its row when it may not move up and down.
#include <gtest/gtest.h>

#include <vector>

#include "autoplay/DodgePlanner.h"

namespace {

using engine::Vec2;
using engine::physics::WorldShape;

// A situation with nothing to gain from moving: position, target and home are the same point, so
// any move the planner makes is an answer to a threat. The fields not set here, such as the
// radius, keep their defaults.
dodge::Situation At(Vec2 p, bool vertical = true) {
    dodge::Situation s;
    s.position = s.target = s.home = p;
    s.lo = {-2.8f, -5.5f};
    s.hi = {2.8f, 3};
    s.vertical = vertical;
    return s;
}

// Whether heading for `target` ever brings the avatar's circle onto a threat within a second.
bool Touches(const dodge::Situation& s, const std::vector<dodge::Threat>& threats, Vec2 target) {
    // Samples the path at 60 instants, from 1/60 s to 1 s; the starting moment itself is not
    // tested. A threat counts only between its `from` and `until`, so crossing a laser's place
    // before it appears is no hit.
    for (int i = 1; i <= 60; ++i) {
        const float t = static_cast<float>(i) / 60;
        const Vec2 p = dodge::PathPoint(s, target, t);
        for (const dodge::Threat& th : threats)
            if (t >= th.from && t <= th.until && dodge::Gap(p, th, t) <= s.radius) return true;
    }
    return false;
}

// The gap runs from a point to the shape's edge at time t, with the shape moved by its velocity. A
// circle of radius 0.1 at y = 2 falling at 2 a second is at y = 1 after 0.5 s, 0.9 from the
// origin. Inside a shape the gap is 0, not negative. Box sizes are half extents: 0.1 wide seen
// from x = 1 also leaves 0.9.
TEST(DodgePlanner, MeasuresTheGapToMovingAndTurnedShapes) {
    struct Case {
        dodge::Threat threat;
        Vec2 point;
        float t, gap;
    } cases[] = {
        {{WorldShape::Circle({0, 2}, 0.1f), {0, -2}}, {0, 0}, 0, 1.9f},        // still far
        {{WorldShape::Circle({0, 2}, 0.1f), {0, -2}}, {0, 0}, 0.5f, 0.9f},     // on its way
        {{WorldShape::Circle({0, 2}, 0.1f), {0, -2}}, {0, 0}, 1, 0},           // arrived: inside
        {{WorldShape::Box({0, 0}, {0.1f, 11}, 0), {}}, {1, 0}, 0, 0.9f},       // an upright laser
        {{WorldShape::Box({0, 0}, {0.1f, 11}, 90), {}}, {0, 1}, 0, 0.9f},      // turned across
        {{WorldShape::Box({0, 0}, {0.1f, 11}, 90), {}}, {0.5f, 0.05f}, 0, 0},  // inside it
        {{WorldShape::Box({0, 0}, {0.25f, 0.25f}, 0), {0, -4}}, {0, -2}, 0.25f, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(dodge::Gap(c.point, c.threat, c.t), c.gap, 1e-4f) << c.point.x << "," << c.point.y;
}

// Each threat is placed against a player at (0, -3): the bullet from (0, 0) at 3 a second would be
// centred on it after exactly 1 s. Lasers and circles stand still and matter only in their time
// window; the last one closed 0.2 s ago, so it must not cause a move.
TEST(DodgePlanner, LeavesTheWayOfWhatComesAndOtherwiseKeepsStill) {
    const Vec2 me{0, -3};
    struct Case {
        const char* what;
        bool vertical;
        std::vector<dodge::Threat> threats;
        bool staysPut;
    } cases[] = {
        {"nothing in sight", true, {}, true},
        {"a bullet passing well to the side", true, {{WorldShape::Circle({2, 3}, 0.1f), {0, -3}}}, true},
        {"a bullet straight at it", true, {{WorldShape::Circle({0, 0}, 0.1f), {0, -3}}}, false},
        {"a bullet straight at it, sideways only",
         false,
         {{WorldShape::Circle({0, 0}, 0.1f), {0, -3}}},
         false},
        {"a ring of bullets closing in",
         true,
         {{WorldShape::Circle({-1, -2}, 0.1f), {1.5f, -1.5f}},
          {WorldShape::Circle({1, -2}, 0.1f), {-1.5f, -1.5f}},
          {WorldShape::Circle({0, -1.5f}, 0.1f), {0, -2}}},
         false},
        {"a laser across its row, in half a second",
         true,
         {{WorldShape::Box({0, -3}, {0.1f, 11}, 90), {}, 0.5f, 1.3f}},
         false},
        {"an upright laser through it, in half a second, sideways only",
         false,
         {{WorldShape::Box({0, 0}, {0.4f, 11}, 0), {}, 0.5f, 1.3f}},
         false},
        {"a circle about to appear on it", true, {{WorldShape::Circle(me, 0.6f), {}, 0.4f, 1.0f}}, false},
        {"a circle that has been and gone", true, {{WorldShape::Circle(me, 0.6f), {}, -1.0f, -0.2f}}, true},
    };
    for (const Case& c : cases) {
        dodge::Situation s = At(me, c.vertical);
        const Vec2 target = dodge::Plan(s, c.threats);
        // Judges the outcome, not the exact point: any target will do if the way to it stays clear
        // for the second.
        EXPECT_FALSE(Touches(s, c.threats, target)) << c.what;
        if (c.staysPut) {
            EXPECT_FLOAT_EQ(target.x, me.x) << c.what;
            EXPECT_FLOAT_EQ(target.y, me.y) << c.what;
        } else {
            // Guards the table itself: a case that expects a move is only meaningful if standing
            // still would really be hit.
            EXPECT_TRUE(Touches(s, c.threats, me)) << c.what << ": staying would be hit";
        }
        if (!c.vertical) {
            EXPECT_FLOAT_EQ(target.y, me.y) << c.what << ": sideways only";
        }
        EXPECT_GE(target.x, s.lo.x) << c.what;
        EXPECT_LE(target.x, s.hi.x) << c.what;
    }
}

// Here home differs from the position, unlike in At(). The only bullet is far to the left and
// moves up, away from both points, so the target has to be home exactly and not just somewhere
// nearer to it.
TEST(DodgePlanner, GoesHomeWhenTheWayIsClear) {
    dodge::Situation s = At({1.5f, -1});
    s.home = {0, -4};
    const std::vector<dodge::Threat> far = {{WorldShape::Circle({-2.5f, 2.5f}, 0.1f), {0, 1}}};
    const Vec2 target = dodge::Plan(s, far);
    EXPECT_FLOAT_EQ(target.x, 0);
    EXPECT_FLOAT_EQ(target.y, -4);
}

}  // namespace
