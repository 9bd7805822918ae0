// Palettes, layer cross-fades, flash shapes, camera shock and the firework.
#include <gtest/gtest.h>

#include "StageWorld.h"
#include "core/GameContext.h"
#include "engine/core/Random.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/Rigidbody2D.h"
#include "stage/anim/Animator.h"
#include "stage/background/BackgroundController.h"
#include "stage/background/BackgroundLayerMover.h"
#include "stage/background/ResourcesManager.h"
#include "stage/effects/BonusFirework.h"
#include "stage/effects/CameraShock.h"

namespace {

using Ravlune::Utils::Palette;

// All five colours of the palette are the same grey, so a test can read any one channel to see how
// far a blend has come.
Palette Solid(float v) {
    engine::Color c{v, v, v, 1};
    return {c, c, c, c, c};
}

// Palette i is the grey 0.1 x (i + 1), which keeps the entries distinct. With a count of 0 the
// list stays empty.
BackgroundController* MakeController(int palettes) {
    auto* go = engine::World::CreateGameObject("Bg");
    auto* bg = go->AddComponent<BackgroundController>();
    for (int i = 0; i < palettes; ++i) bg->ColorPalette.push_back(Solid(0.1f * static_cast<float>(i + 1)));
    return bg;
}

// Over 200 changes among four palettes, no change may keep the current index, and each index has
// to turn up at least once. The second check catches a picker that merely alternates between two
// of them.
TEST(Palette, RandomChangesNeverRepeatThePrevious) {
    StageWorld w;
    auto* bg = MakeController(4);
    int previous = bg->currIndex;
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 200; ++i) {
        bg->ChangePalette();
        EXPECT_NE(bg->currIndex, previous);
        previous = bg->currIndex;
        seen[static_cast<std::size_t>(previous)]++;
    }
    for (int n : seen) EXPECT_GT(n, 0);
}

// With one palette there is no other to pick, so the index stays 0. With two, excluding the
// current one leaves a single choice, 1 - last, and the random change becomes a strict
// alternation.
TEST(Palette, OnePaletteIgnoresRandomChangesTwoAlternate) {
    StageWorld w;
    auto* one = MakeController(1);
    one->ChangePalette();
    EXPECT_EQ(one->currIndex, 0);
    auto* two = MakeController(2);
    int last = two->currIndex;
    for (int i = 0; i < 6; ++i) {
        two->ChangePalette();
        EXPECT_EQ(two->currIndex, 1 - last);
        last = two->currIndex;
    }
}

// Runs the same change from black to white with a curve that ends at 1 and one that ends at 0.02.
// 62 frames are just over the one second a transition lasts.
TEST(Palette, TransitionReachesThePaletteInOneSecondUnlessTheCurveEndsShort) {
    StageWorld w;
    for (float end : {1.0f, 0.02f}) {
        auto* go = engine::World::CreateGameObject("Themed");
        auto* grad = go->AddComponent<engine::GradientBackground>();
        grad->top = grad->bottom = {0, 0, 0, 1};
        auto* bg = go->AddComponent<BackgroundController>();
        bg->BackgroundMat = grad;
        // With the end at 0.02 the blend factor rises from 0 to 0.02 and averages about 0.01. Over
        // 60 steps roughly e^-0.6, or 0.55, of the black remains, so red ends near 0.45, well
        // inside the bounds 0.1 and 0.9 below.
        bg->Curve = AnimationCurve{{{0, 0}, {1, end}}, false};
        bg->ChangePalette(Solid(1.0f));
        w.Step(62);
        if (end == 1.0f)
            EXPECT_NEAR(grad->top.r, 1.0f, 1e-4);
        else {
            // Each step blends from the current colour by the curve's value, so a curve that stays
            // low leaves the colour well short after its second.
            EXPECT_LT(grad->top.r, 0.9f) << "a curve that ends below 1 leaves the colour short";
            EXPECT_GT(grad->top.r, 0.1f);
        }
    }
}

TEST(LayerMover, IndexWrapsAroundThePictures) {
    StageWorld w;
    auto* go = engine::World::CreateGameObject("Layer");
    auto* main = go->AddComponent<engine::SpriteRenderer>();
    // The child's renderer serves as the second picture of the cross-fade. It has to exist before
    // the first step, in which the mover starts.
    engine::World::CreateGameObject("Buffer", &go->transform)->AddComponent<engine::SpriteRenderer>();
    auto* mover = go->AddComponent<BackgroundLayerMover>();
    mover->Appearance = {"Textures/A", "Textures/B", "Textures/C"};
    w.Step(1);
    // Index 5 with three pictures wraps to 5 % 3 = 2, which is Textures/C.
    mover->SpriteTransitionToIndex(5);
    EXPECT_TRUE(mover->isTransitioning);
    w.Step(62);
    EXPECT_FALSE(mover->isTransitioning);
    EXPECT_EQ(main->sprite, "Textures/C");
    EXPECT_EQ(main->color, engine::Color::White());
}

// A palette change during another one's cross-fade: the later picture stays, the layer never
// ends up without one.
TEST(LayerMover, ALaterCrossFadeWinsAndKeepsItsPicture) {
    StageWorld w;
    auto* go = engine::World::CreateGameObject("Layer");
    auto* main = go->AddComponent<engine::SpriteRenderer>();
    main->sprite = "Textures/A";
    auto* buffer =
        engine::World::CreateGameObject("Buffer", &go->transform)->AddComponent<engine::SpriteRenderer>();
    auto* mover = go->AddComponent<BackgroundLayerMover>();
    mover->Appearance = {"Textures/A", "Textures/B", "Textures/C"};
    w.Step(1);
    mover->SpriteTransitionToIndex(0);
    w.Step(20);
    mover->SpriteTransitionToIndex(2);
    w.Step(50);  // the first would have ended here
    EXPECT_TRUE(mover->isTransitioning);
    w.Step(20);
    EXPECT_FALSE(mover->isTransitioning);
    EXPECT_EQ(main->sprite, "Textures/C");
    EXPECT_EQ(main->color, engine::Color::White());
    // The buffer gives up its picture at the end, so only the main renderer still shows one.
    EXPECT_TRUE(buffer->sprite.empty());
}

// The first block waits 11 s, long enough for two changes of 5 s each, and expects none. The
// second turns AutoShape on and expects the index to go 0, 1, 0.
TEST(FlashShapes, StayOnTheFirstWithoutAutoShapeAlternateWithIt) {
    {
        StageWorld w;
        auto* shapes = GameContext::Get<ResourcesManager>();
        w.StepSeconds(11);
        EXPECT_EQ(shapes->CurrentShape(), "Textures/FlashStar");
    }
    {
        StageOptions o;
        o.scene = "";
        StageWorld w(o);
        auto* shapes = GameContext::Get<ResourcesManager>();
        w.game()->AutoShape = true;
        // The alternation starts after the first frame of a manager that starts now.
        auto* fresh = engine::World::CreateGameObject("Shapes")->AddComponent<ResourcesManager>();
        fresh->flashShapes = shapes->flashShapes;
        w.Step(2);
        // The extra 0.05 s puts both checks just past a change, at about 5 s and 10 s, so rounding
        // of frame times can't tip them.
        w.StepSeconds(5.05f);
        EXPECT_EQ(fresh->CurrentShapeIndex, 1);
        w.StepSeconds(5);
        EXPECT_EQ(fresh->CurrentShapeIndex, 0);
    }
}

// The level picks the effect: 2 leaves both zoom and flash alone, 0 triggers the flash without a
// zoom, and 4 pulls the camera in by 0.8. The size before any shock is kept in h, because each
// later check is relative to it.
TEST(CameraShock, LevelsZoomFlashAndRelax) {
    StageWorld w;
    auto* cam = engine::Camera::main();
    auto* shock = cam->GetComponent<CameraShock>();
    ASSERT_TRUE(shock->Ready());
    const float h = shock->orthoSize;
    ASSERT_FALSE(shock->camShockFlash.empty());
    auto* flash = shock->camShockFlash[0]->GetComponent<Animator>();

    shock->Shock(2);
    EXPECT_FLOAT_EQ(cam->orthographicSize, h);
    EXPECT_EQ(flash->TriggerCount("Shock"), 0) << "Slightly only moves the fog";

    shock->Shock(0);
    EXPECT_FLOAT_EQ(cam->orthographicSize, h);
    EXPECT_EQ(flash->TriggerCount("Shock"), 1);

    shock->Shock(4);
    EXPECT_NEAR(cam->orthographicSize, h - 0.8f, 1e-5);
    // The second shock comes before any frame has passed. A zoom taken from the current size
    // instead of the resting one would give h - 1.6.
    shock->Shock(4);
    EXPECT_NEAR(cam->orthographicSize, h - 0.8f, 1e-5) << "shocks do not add up";
    w.Step(1);
    // One frame closes 4/60 of the gap, so 0.8 shrinks to about 0.747. After another 180 such
    // frames the rest is far below the 1e-3 tolerance.
    EXPECT_NEAR(cam->orthographicSize, h - 0.8f * (1 - 4.0f / 60.0f), 1e-4);
    w.StepSeconds(3);
    EXPECT_NEAR(cam->orthographicSize, h, 1e-3);
}

// Six seeds vary the random gem count, and each run must stay within two to four.
TEST(Firework, BurstsIntoTwoToFourFallingGems) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        StageOptions o;
        o.seed = seed;
        StageWorld w(o);
        auto* fw = w.Spawn("Prefabs/GemFirework", {0, -2, 0});
        // The firework removes itself, so its end is seen through this Ref; the raw pointer must
        // not be followed after that.
        engine::Ref<engine::GameObject> ref(fw);
        auto* f = fw->GetComponent<BonusFirework>();
        int gems = 0;
        ASSERT_TRUE(w.harness().StepUntil(
            [&] {
                if (auto* go = ref.Get()) gems = go->GetComponent<BonusFirework>()->GemsReleased();
                return !ref;
            },
            200));
        (void)f;
        auto bodies = engine::World::FindObjectsOfType<engine::Rigidbody2D>();
        int gemBodies = 0;
        for (auto* b : bodies)
            if (b->gameObject()->CompareTag("Bonus")) {
                ++gemBodies;
                EXPECT_FLOAT_EQ(b->gravityScale, 0.7f);
                EXPECT_FLOAT_EQ(b->drag, 2.8f);
            }
        EXPECT_GE(gemBodies, 2) << "seed " << seed;
        EXPECT_LE(gemBodies, 4) << "seed " << seed;
        w.StepSeconds(10.1f);
        EXPECT_TRUE(engine::World::FindGameObjectsWithTag("Bonus").empty()) << "gems live at most 10 s";
    }
}

}  // namespace
