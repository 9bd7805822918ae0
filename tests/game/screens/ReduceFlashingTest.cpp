// Reduced flashing on the stage: the camera shock's white side flashes stay off and its zoom is
// smaller, the flash shapes stop swapping, and full-screen changes come at most three a second.
#include <gtest/gtest.h>

#include "SettingsWorld.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/Camera.h"
#include "meta/settings/FlashLimiter.h"
#include "meta/settings/PlayerComfort.h"
#include "stage/anim/Animator.h"
#include "stage/background/BackgroundController.h"
#include "stage/background/ResourcesManager.h"
#include "stage/effects/CameraShock.h"

using settings_test::World;

namespace {

// Puts on a stage what a camera shock acts on: a flash object and a fog object, each given a tag,
// and a camera that carries the CameraShock itself. The engine's world holds the objects and this
// struct keeps plain pointers, so it must not be used after the World it was built with.
struct ShockStage {
    Animator* fog = nullptr;
    Animator* flash = nullptr;
    CameraShock* shock = nullptr;
    engine::Camera* cam = nullptr;

    explicit ShockStage(World& w) {
        // The limiter is shared by the whole process, so changes let through in an earlier case
        // would otherwise eat into this one's allowance.
        Ravlune::Comfort::FlashLimiter::Shared().Clear();
        auto* f = engine::World::CreateGameObject("ShockFlash");
        f->tag = "CamShockFlash";
        flash = f->AddComponent<Animator>();
        auto* fogGo = engine::World::CreateGameObject("Fog");
        fogGo->tag = "Fog Layer";
        fog = fogGo->AddComponent<Animator>();
        auto* camGo = engine::World::CreateGameObject("Main Camera");
        cam = camGo->AddComponent<engine::Camera>();
        cam->orthographicSize = 10;
        shock = camGo->AddComponent<CameraShock>();
        // The frames come after all three objects exist, and before the test asks shock->Ready().
        w.h->Step(2);
    }
};

}  // namespace

TEST(ReduceFlashing, TheCameraShockLosesItsFlashesAndMostOfItsZoom) {
    struct Case {
        bool reduce;
        int flashes;
        // How far orthographicSize is expected to fall below its starting 10: with the setting
        // off, 10 - 0.8 = 9.2.
        float zoom;
    } cases[] = {{false, 1, 0.8f}, {true, 0, 0.8f * CameraShock::kReducedZoomShare}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reduce);
        World w;
        Ravlune::Comfort::SetReduceFlashing(c.reduce);
        ShockStage s(w);
        ASSERT_TRUE(s.shock->Ready());
        s.shock->Shock(4);
        EXPECT_EQ(s.flash->TriggerCount("Shock"), c.flashes);
        EXPECT_NEAR(s.cam->orthographicSize, 10 - c.zoom, 1e-4);
        EXPECT_EQ(s.fog->TriggerCount("Shock"), 1) << "a single shock still moves the fog";
    }
}

TEST(ReduceFlashing, ShocksOnEveryFrameReachTheFogAtMostThreeTimesASecond) {
    struct Case {
        bool reduce;
        // At 60 frames a second, 120 frames are two seconds: all 120 shocks pass with the setting
        // off, and 2 x 3 = 6 with it on.
        int fogShocks;
    } cases[] = {{false, 120}, {true, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reduce);
        World w;
        Ravlune::Comfort::SetReduceFlashing(c.reduce);
        ShockStage s(w);
        for (int frame = 0; frame < 120; ++frame) {  // two seconds of a shock on every frame
            s.shock->Shock(0);
            w.h->Step();
        }
        EXPECT_EQ(s.fog->TriggerCount("Shock"), c.fogShocks);
    }
}

TEST(ReduceFlashing, PaletteChangesShareTheCap) {
    World w;
    Ravlune::Comfort::SetReduceFlashing(true);
    // This test does not build a ShockStage, which clears the limiter for the others, so it has to
    // do so itself.
    Ravlune::Comfort::FlashLimiter::Shared().Clear();
    auto* go = engine::World::CreateGameObject("Bg");
    auto* bg = go->AddComponent<BackgroundController>();
    // Four different greys, 0.2 to 0.8, give the background other entries to move to, so an
    // accepted change shows as a new currIndex.
    for (int i = 0; i < 4; ++i) {
        const float v = 0.2f * static_cast<float>(i + 1);
        engine::Color col{v, v, v, 1};
        bg->ColorPalette.push_back({col, col, col, col, col});
    }
    w.h->Step();
    int changes = 0;
    // No frame is stepped inside the loop, so all ten requests fall at the same game time and no
    // allowance can come back between them.
    for (int i = 0; i < 10; ++i) {
        const int before = bg->currIndex;
        bg->ChangePalette();
        changes += bg->currIndex != before ? 1 : 0;
    }
    EXPECT_EQ(changes, 3) << "ten changes asked for within one frame, three allowed";
    // Time still has not moved and the cap is used up, so a change that succeeds now shows that
    // the cap is bypassed, not that it has run out.
    Ravlune::Comfort::SetReduceFlashing(false);
    const int before = bg->currIndex;
    bg->ChangePalette();
    EXPECT_NE(bg->currIndex, before) << "with reduced flashing off the change is immediate";
}

TEST(ReduceFlashing, TheFlashShapesStopSwapping) {
    struct Case {
        bool reduce;
        // Turns end at about 5 s and 10 s; the next would come at 15 s, after the loop has
        // stopped.
        int swaps;  // over 11 seconds of 5-second turns
    } cases[] = {{false, 2}, {true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reduce);
        World w;
        GameContext::State()->AutoShape = true;
        Ravlune::Comfort::SetReduceFlashing(c.reduce);
        auto* go = engine::World::CreateGameObject("Shapes");
        auto* shapes = go->AddComponent<ResourcesManager>();
        shapes->flashShapes = {"Textures/ShapeA", "Textures/ShapeB"};
        int swaps = 0, last = shapes->CurrentShapeIndex;
        for (int frame = 0; frame < 11 * 60; ++frame) {
            w.h->Step();
            // Each frame is compared with the one before. With two shapes, two swaps lead back to
            // the first index, so comparing only the start with the end would count none.
            if (shapes->CurrentShapeIndex != last) ++swaps;
            last = shapes->CurrentShapeIndex;
        }
        EXPECT_EQ(swaps, c.swaps);
    }
}
