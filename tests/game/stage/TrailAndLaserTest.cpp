// Trails and the laser warning; drags in a scene without a gameplay controller.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "StageWorld.h"
#include "core/GameContext.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Renderer.h"
#include "engine/render/Painter.h"
#include "stage/obstacles/LaserSpawner.h"
#include "stage/obstacles/StaticTrail.h"
#include "stage/obstacles/TrailSpawn.h"
#include "stage/player/PlayerControl.h"

namespace {

TEST(StaticTrail, KeepsPointsOfItsLifetimeAndLaysNoneWhenStill) {
    StageWorld w;
    auto* go = engine::World::CreateGameObject("Comet");
    go->AddComponent<engine::LineRenderer>();
    auto* trail = go->AddComponent<StaticTrail>();
    // With a lifetime of one second and 60 frames a second, about 60 laid points are alive at
    // once. The object moves 0.2 a frame, twice the minimum distance, so every moving frame lays
    // one.
    trail->lifetime = 1;
    trail->minimumVertexDistance = 0.1f;
    w.Step(30);  // still: only the first laid point
    EXPECT_EQ(trail->points.size(), 2u);
    for (int i = 0; i < 60; ++i) {  // moving 0.2 a frame: one point a frame
        go->transform.localPosition.x += 0.2f;
        w.Step(1);
    }
    EXPECT_NEAR(static_cast<float>(trail->points.size()), 61.0f, 2.0f) << "a second of points";
    // There is one more point than there are spawn times, so the two lists must not be indexed as
    // if they were equally long.
    EXPECT_EQ(trail->points.size(), trail->spawnTimes.size() + 1);
    // Seventy frames are longer than the 60-frame lifetime, so every point laid during the
    // movement has expired by the end.
    w.Step(70);
    EXPECT_EQ(trail->points.size(), 2u) << "old points dropped, a still object lays no new ones";
    EXPECT_EQ(trail->line->points.size(), trail->points.size());
}

// Skins taper their trails: the line narrows and changes colour from its first point to its last.
TEST(StaticTrail, LineTapersAndFadesTowardsItsTail) {
    StageWorld w({.scene = ""});
    auto* camGo = engine::World::CreateGameObject("Cam");
    auto* cam = camGo->AddComponent<engine::Camera>();
    auto* go = engine::World::CreateGameObject("Trail");
    auto* line = go->AddComponent<engine::LineRenderer>();
    line->useWorldSpace = true;
    // 21 points lie on the x axis from -2 to 2. A straight, level line lets its width be read as
    // the number of lit pixels in one screen column.
    for (int i = 0; i <= 20; ++i) line->points.push_back({-2.0f + 0.2f * static_cast<float>(i), 0});
    line->width = 1.0f;
    line->endWidth = 0.1f;
    line->color = {1, 0, 0, 1};
    line->endColor = {0, 0, 1, 1};

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        // The painter lives in an inner block, so it is gone before the renderer and surface it
        // draws on are destroyed.
        engine::Painter painter(renderer, RAVLUNE_RESOURCE_DIR "/fonts/DejaVuSans.ttf");
        painter.Clear(engine::Color::Black());
        engine::DrawContext ctx{painter, *cam};
        line->Draw(ctx);
        std::vector<std::uint8_t> px(540 * 960 * 4);
        ASSERT_TRUE(painter.ReadPixels(px));
        // Counts the pixels in the column under worldX whose chosen channel is above 40. RGBA32
        // stores the bytes as red, green, blue, alpha, so channel 0 is red and channel 2 is blue.
        auto column = [&](float worldX, int channel) {
            int x = static_cast<int>(cam->WorldToPixel({worldX, 0}).x), lit = 0;
            for (int y = 0; y < 960; ++y)
                lit += px[(static_cast<std::size_t>(y) * 540 + x) * 4 + channel] > 40;
            return lit;
        };
        const float ppu = cam->PixelsPerUnit();
        // The samples sit 0.1 inside each end. With an even taper the width at 1.9 is 1 - 0.9 x
        // 0.975, about 0.12 units, which is within 4 pixels of the 0.15 checked. Red there has
        // faded to about 6 of 255, under the threshold of 40.
        EXPECT_NEAR(column(-1.9f, 0), 0.95f * ppu, 4) << "wide and red at the head";
        EXPECT_LE(column(1.9f, 0), 0.1f * ppu) << "little red left at the tail";
        EXPECT_NEAR(column(1.9f, 2), 0.15f * ppu, 4) << "narrow and blue at the tail";
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

TEST(TrailSpawn, DropsAtOnceThenEveryIntervalOverSpeedScale) {
    StageWorld w;
    GameContext::Run().SpeedScale = 2;
    auto* go = engine::World::CreateGameObject("Dropper");
    auto* t = go->AddComponent<TrailSpawn>();
    t->DeltaDuration = 0.5f;
    t->ThingToSpawn.root = w.Spawn("Prefabs/Gem", {0, 40, 0});  // a template far off the field
    // Counted after the template gem is spawned, so that the template is not mistaken for a drop.
    auto before = engine::World::FindGameObjectsWithTag("Bonus").size();
    w.Step(1);
    EXPECT_EQ(engine::World::FindGameObjectsWithTag("Bonus").size(), before + 1);
    // The interval is 0.5 / 2 = 0.25 s. Drops at 0.25, 0.5 and 0.75 s fall within these 50 frames,
    // which with the first one makes four.
    w.Step(50);  // 0.83 s more: one every 0.25 s
    EXPECT_EQ(engine::World::FindGameObjectsWithTag("Bonus").size(), before + 4);
}

TEST(LaserSpawner, WarnsThenLeavesTheLaserAndScores) {
    StageWorld w;
    GameContext::Run().SpeedScale = 1.25f;
    auto* warn = w.Spawn("Prefabs/LaserWarning", {1, 0, 0});
    // Angle and scale are set before the warning's first frame. The laser that replaces it must
    // carry both on, 30 degrees and a width scale of 2.
    warn->GetComponent<LaserSpawner>()->Angles = 30;
    warn->transform.localScale = {2, 1, 1};
    engine::Ref<engine::GameObject> ref(warn);
    w.Step(1);
    EXPECT_FLOAT_EQ(warn->transform.localRotation, 30);
    w.Step(44);  // 0.75 s: still warning (1 s / 1.25 = 0.8 s)
    EXPECT_TRUE(ref);
    EXPECT_EQ(w.model()->Score(), 0);
    // 51 frames have now run, or 0.85 s, just past the 0.8 s of warning. The warning must be gone
    // and the point scored.
    w.Step(6);
    EXPECT_FALSE(ref);
    EXPECT_EQ(w.model()->Score(), 1);
    engine::GameObject* laser = engine::World::Find("Laser");
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(laser->tag, "Block");
    EXPECT_FLOAT_EQ(laser->transform.rotation(), 30);
    EXPECT_FLOAT_EQ(laser->transform.localScale.x, 2);
}

TEST(Input, WithoutAGameplayControllerDragsStillMoveAvatars) {
    StageOptions o;
    o.scene = "";
    StageWorld w(o);
    auto* avatar = engine::World::CreateGameObject("Avatar");
    auto* control = avatar->AddComponent<Ravlune::Player::PrimaryControl>();
    w.input()->UpdatePlayers();
    w.input()->gameplayController = nullptr;
    w.EnableInput();
    // Read after input is enabled, so that only the drag itself counts in the difference.
    float x0 = control->buffer.x;
    w.Drag({30, 0}, 3);
    EXPECT_NEAR(control->buffer.x - x0, control->Sensivity * 30 / 60.0f, 1e-4);
}

}  // namespace
