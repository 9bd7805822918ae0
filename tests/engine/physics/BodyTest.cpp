// Body motion: gravity scale and linear drag for dynamic bodies, none for kinematic ones.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/testing/Harness.h"

namespace {

// Runs bodies in a silent harness and compares their motion with the same step rule worked out by
// hand in the test, then checks that a kinematic body stays exactly where it was.
engine::testkit::HarnessOptions Options() {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.audio = false;
    return o;
}

TEST(Body, GravityScaleAndDragFollowTheStepRule) {
    engine::testkit::Harness h(Options());
    auto* go = engine::World::CreateGameObject("Gem");
    auto* b = go->AddComponent<engine::Rigidbody2D>();
    b->gravityScale = 0.7f;
    b->drag = 2.8f;
    b->velocity = {3, 5};
    const float dt = 1.0f / 60.0f, g = -9.81f;
    const auto before = engine::Time::FixedStepCount();
    h.Step(120);
    // The steps really taken are counted, since 120 frames need not give exactly 120 fixed steps.
    const auto steps = engine::Time::FixedStepCount() - before;
    ASSERT_GE(steps, 119);
    engine::Vec2 v{3, 5}, p{0, 0};
    // The order matters: gravity, then drag, then the move with the new velocity. In the first
    // step v.y goes from 5 to 4.886, drag divides it by 1.0467 to give about 4.668, and y rises by
    // about 0.078.
    for (int i = 0; i < steps; ++i) {
        v.y += g * 0.7f * dt;
        v = v * (1.0f / (1.0f + 2.8f * dt));
        p = p + v * dt;
    }
    EXPECT_NEAR(b->velocity.x, v.x, 1e-4);
    EXPECT_NEAR(b->velocity.y, v.y, 1e-4);
    EXPECT_NEAR(go->transform.position().x, p.x, 1e-3);
    EXPECT_NEAR(go->transform.position().y, p.y, 1e-3);
    // Drag bounds the fall: the terminal speed is g x scale / drag, about 2.45 units a second.
    h.Step(600);
    EXPECT_NEAR(b->velocity.y, g * 0.7f / 2.8f, 0.05f);
}

TEST(Body, KinematicBodiesIgnoreGravity) {
    engine::testkit::Harness h(Options());
    auto* go = engine::World::CreateGameObject("Avatar");
    auto* b = go->AddComponent<engine::Rigidbody2D>();
    b->bodyType = engine::RigidbodyType2D::Kinematic;
    h.Step(30);
    EXPECT_EQ(b->velocity, engine::Vec2(0, 0));
    EXPECT_EQ(go->transform.position(), engine::Vec3(0, 0, 0));
}

}  // namespace
