// The card on the screen: it is there exactly while an ad shows, its close control and the ad
// itself take taps (and keep them from what lies below), and its countdown counts down.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "AdsTestSupport.h"
#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/UI.h"
#include "engine/loop/Engine.h"

using namespace ads_test;
using namespace sdk::ads;

namespace {
// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value. A
// missing object is reported as a failure and yields the origin, so the test goes on without
// reading a null pointer.
engine::Vec2 CentreOf(const char* name) {
    engine::GameObject* go = engine::World::Find(name);
    EXPECT_NE(go, nullptr) << name;
    return go ? go->GetComponent<engine::UIRect>()->PixelRect().Center() : engine::Vec2{};
}

// The press and the release each get a frame of their own, so the UI sees them as two separate
// events.
void Tap(engine::testkit::Harness& h, engine::Vec2 p) {
    h.PointerDown(p);
    h.Step();
    h.PointerUp(p);
    h.Step();
}

std::string CountdownText() {
    engine::GameObject* go = engine::World::Find("Countdown");
    return go ? go->GetComponent<engine::UIText>()->text : "";
}
}  // namespace

TEST(AdCard, TheCloseControlAndTheAdTakeTaps) {
    engine::testkit::Harness h(Options());
    engine::GraphicsSystem::Install();
    // Locals are destroyed in reverse order: the recorder takes its handlers off first, then the
    // package shuts down, and the engine goes last. Keep the three declarations in this order.
    PackageReset reset;
    Recorder events;
    Mediation::Init("key", {AdUnit::RewardedVideo}, Network(1, 0, 5));
    h.Step(2);
    EXPECT_EQ(engine::World::Find("AdCard"), nullptr) << "no card while nothing shows";

    // A button of the game under the card must not see the taps meant for the ad.
    engine::GameObject* game = engine::World::CreateGameObject("GameCanvas");
    game->AddComponent<engine::Canvas>();
    auto* rect = game->AddComponent<engine::UIRect>();
    // Anchors from corner to corner with no extra size stretch the button over the whole canvas,
    // so a tap that fell through the card anywhere would be counted.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    int gameTaps = 0;
    game->AddComponent<engine::UIButton>()->onClick = [&] { ++gameTaps; };

    Mediation::ShowRewardedVideo();
    h.Step();
    EXPECT_EQ(CountdownText(), "5");
    Tap(h, CentreOf("Art"));
    EXPECT_TRUE(events.Has("video.clicked"));
    // With the frames of the tap, slightly more than a second has passed. Just under 4 of the 5
    // seconds remain, and the text still reads 4.
    h.Step(60);
    EXPECT_EQ(CountdownText(), "4");
    Tap(h, CentreOf("Close"));
    EXPECT_EQ(Mediation::Showing(), ShowingKind::None);
    EXPECT_TRUE(events.Has("video.closed"));
    // Closing early raises closed without ended, which belongs to a countdown that ran out.
    EXPECT_FALSE(events.Has("video.ended"));
    EXPECT_EQ(engine::World::Find("AdCard"), nullptr);
    EXPECT_EQ(gameTaps, 0);
}

TEST(AdCard, TheCardIsDrawnOverEverythingElse) {
    engine::testkit::Harness h(Options());
    engine::GraphicsSystem::Install();
    PackageReset reset;
    Mediation::Init("key", {AdUnit::Interstitial}, Network(1, 0, 5));
    engine::GameObject* game = engine::World::CreateGameObject("GameCanvas");
    game->AddComponent<engine::Canvas>()->sortingOrder = 1000;
    auto* rect = game->AddComponent<engine::UIRect>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    game->AddComponent<engine::UIImage>()->color = {0, 1, 0, 1};
    // Takes a screenshot and counts nearly pure green pixels on a grid of every eighth column and
    // row. An image that cannot be read gives -1, which fails both the "more than 1000" and the
    // "exactly 0" check.
    auto greenIn = [&](const std::string& path) {
        // The request must come before the step, because the picture is taken by the frame that
        // follows.
        engine::Engine::RequestScreenshot(path);
        h.Step();
        EXPECT_TRUE(engine::Engine::LastScreenshotOk());
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) return -1;
        // Converting to one known format makes bytes 0, 1 and 2 red, green and blue, whatever
        // layout the image was loaded in.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!rgba) return -1;
        int green = 0;
        for (int y = 0; y < rgba->h; y += 8)
            for (int x = 0; x < rgba->w; x += 8) {
                const auto* px = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
                green += px[1] > 200 && px[0] < 60 && px[2] < 60;
            }
        SDL_FreeSurface(rgba);
        return green;
    };
    Mediation::LoadInterstitial();
    h.Step(2);
    EXPECT_GT(greenIn(h.DataDir() + "/before.png"), 1000) << "the game's canvas fills the screen";
    Mediation::ShowInterstitial();
    EXPECT_EQ(greenIn(h.DataDir() + "/card.png"), 0) << "the card hides it entirely";
}
