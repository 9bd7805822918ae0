// Cost of drawing: shape tessellation alone (what every renderer pays on the CPU), a whole
// stage-like frame on the software renderer (the headless back end and the window's fallback),
// and text with and without the rendered-text cache.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "MeshBuilder.h"
#include "engine/platform/Backend.h"
#include "engine/render/Painter.h"

namespace engine {
namespace {

// Measures drawing at three levels. The tessellation benchmarks refill one MeshBuilder and create
// no renderer; the software ones draw through the Painter of a SoftwareTarget and flush the
// renderer inside the timed loop; the window one draws between a backend's BeginFrame and
// EndFrame. DrawStageFrame is shared by the software and window runs, so both time the same
// picture. BM_StagePartSoftware repeats its coordinates and colours by hand, so a change to one
// has to be made in the other for the parts to stay comparable.
constexpr int kW = 540, kH = 960;

// Owns the surface, the renderer that draws into it and the painter that draws through that
// renderer, each made from the one before.
struct SoftwareTarget {
    SoftwareTarget() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        painter = std::make_unique<Painter>(renderer, RAVLUNE_RESOURCE_DIR "/fonts/DejaVuSans.ttf");
    }
    ~SoftwareTarget() {
        // Has to go first: members are destroyed only after this body has run, and by then the
        // renderer the painter was given would be gone. The surface goes last because the renderer
        // draws into it.
        painter.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    std::unique_ptr<Painter> painter;
};

void BM_TessellateCircles(benchmark::State& state) {
    render::MeshBuilder mesh;
    const float radius = static_cast<float>(state.range(0));
    for (auto _ : state) {
        // Keeps every iteration at 1000 circles; without it the mesh would keep growing and later
        // iterations would measure something else.
        mesh.Clear();
        for (int i = 0; i < 1000; ++i) mesh.AddCircleFill({i * 0.5f, 100}, radius, {255, 255, 255, 255});
        benchmark::DoNotOptimize(mesh.Vertices().data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
// 6 is the radius of the bullets in DrawStageFrame; 40 shows how the cost changes with size.
BENCHMARK(BM_TessellateCircles)->Arg(6)->Arg(40);

void BM_TessellateRoundedRects(benchmark::State& state) {
    render::MeshBuilder mesh;
    for (auto _ : state) {
        mesh.Clear();
        for (int i = 0; i < 1000; ++i) {
            mesh.AddRoundedRectFill({i * 0.5f, 100, 44, 44}, 10, {255, 255, 255, 255});
            mesh.AddRoundedRectStroke({i * 0.5f, 100, 44, 44}, 10, 2.5f, {255, 255, 255, 255});
        }
        benchmark::DoNotOptimize(mesh.Vertices().data());
    }
    // An item here is a fill together with its stroke, so 1000 items stand for 2000 calls.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TessellateRoundedRects);

// The general path: a concave outline, offset and ear-clipped.
void BM_TessellateConcavePolygons(benchmark::State& state) {
    render::MeshBuilder mesh;
    // Thirteen points zigzag across the width and two corners at y = 960 close the shape along the
    // bottom; the dips between the peaks are what make it concave.
    const Vec2 ridge[] = {{0, 960},   {0, 700},   {45, 640},  {90, 690},  {135, 600},
                          {180, 660}, {225, 580}, {270, 650}, {315, 590}, {360, 680},
                          {405, 610}, {450, 670}, {495, 620}, {540, 700}, {540, 960}};
    for (auto _ : state) {
        mesh.Clear();
        for (int i = 0; i < 100; ++i) mesh.AddFill(ridge, {255, 255, 255, 255});
        benchmark::DoNotOptimize(mesh.Vertices().data());
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_TessellateConcavePolygons);

// One gameplay-like picture: background, 36 glowing blocks, 200 bullets, the avatar, the HUD.
void DrawStageFrame(Painter& p) {
    p.FillVerticalGradient({0, 0, kW, kH}, {0.1f, 0.05f, 0.2f, 1}, {0.05f, 0.15f, 0.35f, 1});
    for (int i = 0; i < 36; ++i) {
        // Nine columns by four rows, 60 apart across and 180 apart down: i = 10 is column 1, row
        // 1, centred at (90, 330).
        const Vec2 c{30.0f + (i % 9) * 60.0f, 150.0f + (i / 9) * 180.0f};
        p.FillRadialGlow(c, 50, {1, 0.3f, 0.6f, 0.5f});
        p.FillRoundedRect({c.x - 22, c.y - 22, 44, 44}, 10, {0.6f, 0.2f, 0.4f, 1});
        p.StrokeRoundedRect({c.x - 22, c.y - 22, 44, 44}, 10, 2.5f, {1, 0.7f, 0.85f, 1});
    }
    // The remainders scatter the bullets the same way on every run: i = 20 gives 740 % 540 = 200
    // and 1060 % 960 = 100. Multiplying by 1.0f turns the int into a float, which the braces
    // require.
    for (int i = 0; i < 200; ++i)
        p.FillCircle({(i * 37) % kW * 1.0f, (i * 53) % kH * 1.0f}, 6, {1, 1, 0.6f, 1});
    p.FillRadialGlow({270, 800}, 70, {1, 0.9f, 0.5f, 0.6f});
    p.FillCircle({270, 800}, 13, Color::White());
    p.DrawText("12 480", {500, 30}, 30, Color::White(), TextAlign::Right);
    p.DrawText("Midnight Mountains", {270, 110}, 22, Color::White(), TextAlign::Center);
}

void BM_StageFrameSoftware(benchmark::State& state) {
    SoftwareTarget t;
    for (auto _ : state) {
        DrawStageFrame(*t.painter);
        // SDL may queue draw commands; flushing makes it carry them out within the iteration, so
        // their cost is counted.
        SDL_RenderFlush(t.renderer);
    }
}
BENCHMARK(BM_StageFrameSoftware)->Unit(benchmark::kMillisecond);

// The same frame in a window, presented without vsync (needs a display; under Xvfb the renderer
// is OpenGL on Mesa's llvmpipe, which draws on the processor).
void BM_StageFrameWindow(benchmark::State& state) {
    if (!DisplayAvailable()) {
        // A skipped benchmark must also return before its timing loop, here and below.
        state.SkipWithError("no display");
        return;
    }
    BackendOptions o;
    o.fontPath = RAVLUNE_RESOURCE_DIR "/fonts/DejaVuSans.ttf";
    o.vsync = false;
    std::string error;
    auto window = CreateWindowBackend(o, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<InputEvent> events;
    for (auto _ : state) {
        // Polling is part of the timed frame, but the events are dropped because nothing here
        // reacts to them.
        window->PollEvents(events);
        events.clear();
        DrawStageFrame(*window->BeginFrame());
        window->EndFrame();
    }
}
BENCHMARK(BM_StageFrameWindow)->Unit(benchmark::kMillisecond);

// The stage frame's parts on their own: 0 background, 1 blocks' glows, 2 blocks, 3 bullets.
void BM_StagePartSoftware(benchmark::State& state) {
    SoftwareTarget t;
    Painter& p = *t.painter;
    const int part = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Only the chosen part draws; the loops of the others fail their first test. The avatar
        // and the text belong to no part, so the four times do not add up to the whole frame.
        if (part == 0)
            p.FillVerticalGradient({0, 0, kW, kH}, {0.1f, 0.05f, 0.2f, 1}, {0.05f, 0.15f, 0.35f, 1});
        for (int i = 0; part == 1 && i < 36; ++i) {
            p.FillRadialGlow({30.0f + (i % 9) * 60.0f, 150.0f + (i / 9) * 180.0f}, 50, {1, 0.3f, 0.6f, 0.5f});
        }
        for (int i = 0; part == 2 && i < 36; ++i) {
            const Vec2 c{30.0f + (i % 9) * 60.0f, 150.0f + (i / 9) * 180.0f};
            p.FillRoundedRect({c.x - 22, c.y - 22, 44, 44}, 10, {0.6f, 0.2f, 0.4f, 1});
            p.StrokeRoundedRect({c.x - 22, c.y - 22, 44, 44}, 10, 2.5f, {1, 0.7f, 0.85f, 1});
        }
        for (int i = 0; part == 3 && i < 200; ++i) {
            p.FillCircle({(i * 37) % kW * 1.0f, (i * 53) % kH * 1.0f}, 6, {1, 1, 0.6f, 1});
        }
        SDL_RenderFlush(t.renderer);
    }
}
// Both ends are included, giving four runs.
BENCHMARK(BM_StagePartSoftware)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_TextSameStringEachFrame(benchmark::State& state) {
    SoftwareTarget t;
    for (auto _ : state) {
        // Text, size, place and colour stay the same, so iterations after the first can use the
        // cached text.
        t.painter->DrawText("Score 12480", {10, 10}, 28, Color::White());
        SDL_RenderFlush(t.renderer);
    }
}
BENCHMARK(BM_TextSameStringEachFrame)->Unit(benchmark::kMicrosecond);

void BM_TextNewStringEachFrame(benchmark::State& state) {
    SoftwareTarget t;
    int n = 0;
    for (auto _ : state) {
        // The counter makes each string differ from the last, so a cached one does not match.
        // Building the string is timed too.
        t.painter->DrawText("Score " + std::to_string(n++), {10, 10}, 28, Color::White());
        SDL_RenderFlush(t.renderer);
    }
}
BENCHMARK(BM_TextNewStringEachFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
