// A camera whose screen covers the view can leave the world undrawn: its renderers are then not
// asked to draw, while the interface still is.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/UI.h"
#include "engine/render/Painter.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {
class CountingRenderer : public Renderer {
    ENGINE_COMPONENT(CountingRenderer)
public:
    int draws = 0;
    void Draw(DrawContext&) override { ++draws; }
    static void DeclareFields(FieldList<CountingRenderer>&) {}
};
ENGINE_REGISTER_COMPONENT(CountingRenderer)

class CountingGraphic : public UIGraphic {
    ENGINE_COMPONENT(CountingGraphic)
public:
    int draws = 0;
    void DrawUI(Painter&, RectF, float) override { ++draws; }
    static void DeclareFields(FieldList<CountingGraphic>&) {}
};
ENGINE_REGISTER_COMPONENT(CountingGraphic)
}  // namespace

TEST(WorldDrawing, ACameraThatDrawsNoWorldStillDrawsTheInterface) {
    testkit::HarnessOptions o;
    o.audio = false;
    testkit::Harness h(o);
    GraphicsSystem& graphics = GraphicsSystem::Install();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    auto painter = std::make_unique<Painter>(renderer, RAVLUNE_RESOURCE_DIR "/fonts/DejaVuSans.ttf");

    auto* camera = World::CreateGameObject("Camera")->AddComponent<Camera>();
    auto* world = World::CreateGameObject("Stage")->AddComponent<CountingRenderer>();
    GameObject* canvas = World::CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<UIRect>();
    auto* ui = canvas->AddComponent<CountingGraphic>();
    h.Step();

    // The pass with the world on comes first and shows that the renderer is reached at all, so the
    // 0 of the second pass is due to the flag.
    for (bool drawWorld : {true, false}) {
        SCOPED_TRACE(drawWorld);
        camera->drawWorld = drawWorld;
        // Both counters start each pass at zero, so an expected 1 means exactly one call per Draw.
        world->draws = ui->draws = 0;
        graphics.Draw(*painter);
        EXPECT_EQ(world->draws, drawWorld ? 1 : 0);
        EXPECT_EQ(ui->draws, 1);
    }
    // The painter goes before the renderer it was given, and the renderer before its surface.
    painter.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
