// The split: the mirror avatar appears as the player's reflection, steers as its reflection, and
// goes again at the next split.
#include <gtest/gtest.h>

#include "StageWorld.h"
#include "engine/graphics/Camera.h"
#include "stage/player/PlayerCollisionHandle.h"

TEST(Mirror, ASplitShowsTheReflectionWhichSteersMirroredAndTheNextSplitJoinsThem) {
    StageWorld w;
    w.EnableInput();
    engine::GameObject* mirror = w.controller()->Mirror.Get();
    ASSERT_NE(mirror, nullptr) << "the gameplay scene carries the mirror avatar";
    EXPECT_FALSE(mirror->activeSelf());
    ASSERT_TRUE(mirror->GetComponent<PlayerCollisionHandle>()->IsMirror);

    w.Drag({120, 0}, 10);
    w.StepSeconds(0.5f);
    const float px = w.player()->transform.position().x;
    ASSERT_GT(px, 0.3f);
    w.controller()->OnControlSplit();
    EXPECT_TRUE(mirror->activeSelf());
    EXPECT_NEAR(mirror->transform.position().x, -px, 1e-4f);

    // One drag to the left: the player goes left, its reflection right, symmetric about the centre.
    w.Drag({-60, 0}, 10);
    w.StepSeconds(0.5f);
    const float after = w.player()->transform.position().x;
    EXPECT_LT(after, px);
    EXPECT_NEAR(mirror->transform.position().x, -after, 0.02f);

    w.controller()->OnControlSplit();
    EXPECT_FALSE(mirror->activeSelf());
    const float centre = engine::Camera::main()->ViewportToWorldPoint({0.5f, 0.5f, 0}).x;
    EXPECT_NEAR(w.player()->transform.position().x, centre, 1e-4f) << "the player goes back to the centre";
}
