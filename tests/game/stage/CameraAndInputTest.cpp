// Input handling, the avatar's target and glide, the camera set-up and follow, and the mover.
#include <gtest/gtest.h>

#include "StageWorld.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Camera.h"
#include "stage/player/CameraResponsive.h"
#include "stage/player/Mover.h"
#include "stage/player/PlayerControl.h"

namespace {

using Ravlune::Player::PrimaryControl;

// Drives a simulated stage with pointer events and checks how a drag becomes avatar movement and
// how the camera frames it. Pointer motion shifts the target in buffer, the avatar glides toward
// that target over later steps, and the camera trails the avatar within its own limits. Input
// starts disabled, so tests that steer call EnableInput first. The last test uses the same
// stepping for a curve-driven move.
PrimaryControl* Control(StageWorld& w) { return w.player()->GetComponent<PrimaryControl>(); }

TEST(Input, DisabledInputNeitherMovesNorStarts) {
    StageWorld w;
    ASSERT_FALSE(w.input()->Enabled) << "protected when the scene opens";
    float x0 = w.player()->transform.position().x;
    w.Drag({120, 0});
    EXPECT_FLOAT_EQ(w.player()->transform.position().x, x0);
    EXPECT_FALSE(w.controller()->IsGameStarted);
}

TEST(Input, ProtectionEndsAfterOneAndAHalfSeconds) {
    StageWorld w;
    // 1.45 s and then 0.1 s more bracket the 1.5 s limit, so ending the protection too early fails
    // as surely as ending it too late.
    w.StepSeconds(1.45f);
    EXPECT_FALSE(w.input()->Enabled);
    w.StepSeconds(0.1f);
    EXPECT_TRUE(w.input()->Enabled);
}

TEST(Input, FirstMovementStartsTheRunNotThePress) {
    StageWorld w;
    w.EnableInput();
    w.harness().PointerDown({270, 700});
    // The finger rests for several steps, so a start triggered by a held press would show up here
    // as well.
    w.Step(5);
    EXPECT_FALSE(w.controller()->IsGameStarted);
    w.harness().PointerMove({280, 700});
    w.Step(1);
    EXPECT_TRUE(w.controller()->IsGameStarted);
}

TEST(Input, DragMovesTheTargetByPixelsTimesSensitivity) {
    StageWorld w;
    w.EnableInput();
    auto* c = Control(w);
    float x0 = c->buffer.x, y0 = c->buffer.y;
    w.Drag({40, -60}, 8);  // right and up; vertical movement is off
    // The target moves by Sensivity times pixels over 60: 40 pixels give two thirds of Sensivity.
    // The -60 on the other axis must leave buffer.y untouched.
    EXPECT_NEAR(c->buffer.x - x0, c->Sensivity * 40 / 60.0f, 1e-4);
    EXPECT_FLOAT_EQ(c->buffer.y, y0);
    w.Step(30);
    EXPECT_NEAR(w.player()->transform.position().x, c->buffer.x, 1e-3) << "the avatar glides onto its target";
}

TEST(Input, VerticalMovementMovesUpToo) {
    StageWorld w;
    w.EnableInput();
    w.Drag({1, 0}, 1);  // the first drag starts the run, which restores the run's own vertical mode
    w.input()->VerticalMovement = true;
    auto* c = Control(w);
    float y0 = c->buffer.y;
    // Screen y grows downward while world y grows upward, so -30 pixels must raise the target by
    // half of Sensivity.
    w.Drag({0, -30}, 5);  // up on the screen
    EXPECT_NEAR(c->buffer.y - y0, c->Sensivity * 30 / 60.0f, 1e-4);
}

TEST(Input, TargetStopsAtTheViewEdgeInsideTheField) {
    StageWorld w;
    w.EnableInput();
    w.Drag({600, 0}, 6);
    engine::Camera* cam = engine::Camera::main();
    float right = cam->ViewportToWorldPoint({1, 0, 0}).x;
    // Whichever bound is nearer wins: the right edge of the view, which shifts as the camera
    // follows sideways, or the field limit at x = 3.
    EXPECT_NEAR(Control(w)->buffer.x, std::min(right, 3.0f), 1e-4);
}

TEST(Input, OnACentredViewTheTargetStopsAtTwoPointNine) {
    StageWorld w;
    w.EnableInput();
    engine::Camera* cam = engine::Camera::main();
    engine::Vec3 c = cam->transform().position();
    // Centring the camera removes its sideways shift, leaving half of the 5.8 unit view width,
    // 2.9, as the nearer bound. OnDrag is called directly, with no step between, so the camera
    // cannot follow before the target is read.
    cam->transform().SetPosition({0, c.y, c.z});
    Control(w)->OnDrag({5000, 0});
    EXPECT_NEAR(Control(w)->buffer.x, 2.9f, 1e-4);
    Control(w)->OnDrag({-20000, 0});
    EXPECT_NEAR(Control(w)->buffer.x, -2.9f, 1e-4);
}

TEST(Input, OnlyTheFirstFingerCounts) {
    StageWorld w;
    w.EnableInput();
    float x0 = Control(w)->buffer.x;
    w.harness().PointerDown({200, 700}, 1);
    w.harness().PointerDown({300, 700}, 2);
    w.Step(1);
    w.harness().PointerMove({400, 700}, 2);  // the second finger moves, the first rests
    w.Step(1);
    EXPECT_FLOAT_EQ(Control(w)->buffer.x, x0);
    EXPECT_FALSE(w.controller()->IsGameStarted);
    // Finger 1 still owns the drag after finger 2 has moved 100 pixels. Its own 30 pixels count in
    // full, half of Sensivity, measured from the unchanged x0.
    w.harness().PointerMove({230, 700}, 1);
    w.Step(1);
    EXPECT_NEAR(Control(w)->buffer.x - x0, Control(w)->Sensivity * 30 / 60.0f, 1e-4);
}

TEST(Input, PauseSceneKeepsVerticalModeOtherScenesClearIt) {
    StageWorld w;
    w.input()->VerticalMovement = true;
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Pause", engine::LoadSceneMode::Additive), "");
    EXPECT_TRUE(w.input()->VerticalMovement);
    EXPECT_EQ(w.input()->players.size(), 1u);
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Revive", engine::LoadSceneMode::Additive), "");
    EXPECT_FALSE(w.input()->VerticalMovement);
}

struct ScreenCase {
    int w, h;
    float halfHeight;
};
class CameraSetup : public ::testing::TestWithParam<ScreenCase> {};

// The travel limits follow from the view size: with the camera at 6.5 - h the top edge lies at
// 6.5, and the lower limit mirrors it. At 540 by 960, h is about 5.156, so the camera may travel
// about 1.344 either way.
TEST_P(CameraSetup, FixesTheViewAndTheCameraTravel) {
    StageOptions o;
    o.width = GetParam().w;
    o.height = GetParam().h;
    StageWorld w(o);
    float h = engine::Camera::main()->orthographicSize;
    // The shock zoom relaxes toward the same size, so the set-up is read directly.
    EXPECT_NEAR(CameraResponsive::HalfHeightFor(o.width, o.height), GetParam().halfHeight, 1e-4);
    EXPECT_NEAR(h, GetParam().halfHeight, 1e-4);
    EXPECT_NEAR(CameraResponsive::TopVerticalDelta, 6.5f - h, 1e-4);
    EXPECT_NEAR(CameraResponsive::BottomVerticalDelta, h - 6.5f, 1e-4);
}
// The tall screens fix the view width at 5.8. For 1080 by 1440 that width would give a half height
// of only about 3.87, and the expected value is 5.625 instead.
INSTANTIATE_TEST_SUITE_P(Screens, CameraSetup,
                         ::testing::Values(ScreenCase{540, 960, 5.8f * 960 / 540 * 0.5f},
                                           ScreenCase{1080, 1440, 15 * 0.75f * 0.5f},
                                           ScreenCase{1080, 2340, 5.8f * 2340 / 1080 * 0.5f}));

TEST(CameraFollow, SettlesAtTheLowerLimitAndWithinHalfAUnitSideways) {
    StageWorld w;
    w.EnableInput();
    auto* c = Control(w);
    // Target and avatar are placed together; with the target left behind, the glide would pull the
    // avatar back while the camera settles.
    c->buffer = {2.5f, -5};
    w.player()->transform.SetPosition({2.5f, -5, 0});
    w.StepSeconds(4);
    engine::Vec3 cam = engine::Camera::main()->transform().position();
    EXPECT_NEAR(cam.y, CameraResponsive::BottomVerticalDelta, 1e-3);
    EXPECT_NEAR(cam.x, 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(cam.z, -10);
}

TEST(Mover, OvershootingCurveCarriesPastTheDestination) {
    StageWorld w;
    engine::GameObject* go = engine::World::CreateGameObject("Moved");
    auto* m = go->AddComponent<Ravlune::Utils::Mover>();
    // The curve peaks at 1.3, so a move to x = 2 should reach about 2.6 midway. The 2.4 threshold
    // leaves room for sampling between steps, and 70 steps run past the end so the final position
    // is exact.
    m->animationCurve = AnimationCurve{{{0, 0}, {0.5f, 1.3f}, {1, 1}}, true};
    m->MoveTo({2, 0}, 1);
    float most = 0;
    for (int i = 0; i < 70; ++i) {
        w.Step(1);
        most = std::max(most, go->transform.position().x);
    }
    EXPECT_GT(most, 2.4f);
    EXPECT_NEAR(go->transform.position().x, 2.0f, 1e-5);
}

}  // namespace
