// A text set to wrap breaks its lines at spaces so that it stays within its rectangle's width; one
// that does not wrap runs on as one line. Checked on the pixels the software renderer draws.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/UI.h"
#include "engine/render/Painter.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {
// Finds the bounds of the lit pixels in a rendered frame, then draws one long label with wrapping
// off and on and compares those bounds with the label's rectangle. The bounds start inverted, with
// huge minimums and maximums of -1, so the first lit pixel replaces all four and a blank frame
// leaves maxX at -1.
struct Inked {
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

// Rows are stepped by pitch, since a row may be padded beyond its pixels. Four bytes per pixel
// with red first holds for the RGBA32 surface used here; another format would need other offsets.
Inked InkOf(SDL_Surface* s) {
    Inked ink;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4] > 128) {  // red channel of white text on black
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
    }
    SDL_UnlockSurface(s);
    return ink;
}
}  // namespace

TEST(TextWrap, AWrappingTextStaysWithinItsRectangleOnSeveralLines) {
    testkit::HarnessOptions o;
    o.audio = false;
    testkit::Harness h(o);
    GraphicsSystem& graphics = GraphicsSystem::Install();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    auto painter = std::make_unique<Painter>(renderer, RAVLUNE_RESOURCE_DIR "/fonts/DejaVuSans.ttf");
    World::CreateGameObject("Camera")->AddComponent<Camera>()->drawWorld = false;
    GameObject* canvasObject = World::CreateGameObject("Canvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->referenceResolution = {540, 960};
    canvasObject->AddComponent<UIRect>();
    GameObject* label = World::CreateGameObject("Label");
    label->transform.SetParent(&canvasObject->transform);
    auto* rect = label->AddComponent<UIRect>();
    rect->sizeDelta = {300, 400};
    auto* text = label->AddComponent<UIText>();
    text->fontSize = 30;
    text->text = "Unsupported audio. Please make sure your song has the sample rate from 44100Hz.";
    h.Step();
    const RectF box = rect->PixelRect();

    // The unwrapped pass is the control: its text must overrun the box, or staying inside would
    // prove nothing about wrapping.
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap);
        text->wrap = wrap;
        // Without clearing to black, ink of the unwrapped pass would remain and widen the bounds
        // of the wrapped one.
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 255));
        graphics.Draw(*painter);
        // SDL may batch draw calls, so they are flushed before the surface's pixels are read.
        SDL_RenderFlush(renderer);
        Inked ink = InkOf(surface);
        ASSERT_GE(ink.maxX, 0) << "something was drawn";
        const bool inside = ink.minX >= box.x - 1 && ink.maxX <= box.x + box.w + 1;
        EXPECT_EQ(inside, wrap);
        // Lines are taken as 36 pixels apart, 30 x 1.2. Ink 25 pixels high gives 0 + 1 = 1 line;
        // ink 60 high gives 1 + 1 = 2.
        const int lines = static_cast<int>((ink.maxY - ink.minY) / (30 * 1.2f)) + 1;
        EXPECT_EQ(lines > 1, wrap) << "ink from y " << ink.minY << " to " << ink.maxY;
    }
    // Torn down in reverse order of creation: the painter uses the renderer, and the renderer
    // draws into the surface.
    painter.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
