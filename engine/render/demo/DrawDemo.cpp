// Draws a portrait stage-like picture with every kind of shape and text into a PNG:
//   engine_draw_demo [out.png]            headless (software renderer, no display needed)
//   engine_draw_demo --window [out.png]   in a window (the accelerated renderer where there is one)
// It doubles as a visual check of the painter: look at the picture after changing the drawing code.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Backend.h"
#include "engine/render/Painter.h"

using engine::Color;
using engine::Painter;
using engine::RectF;
using engine::TextAlign;
using engine::Vec2;

namespace {

constexpr int kWidth = 540, kHeight = 960;

Color Hex(const char* text) {
    Color c;
    Color::FromHex(text, c);
    return c;
}

// Fills from a jagged ridge down to the bottom edge. The sine factor runs from 0.1 to 1, and odd
// points get 0.6 of it so that peaks and dips alternate: with baseY 760 and peak 210, even points
// lie between y 550 and 739.
void DrawMountains(Painter& p, float baseY, float peak, float phase, Color c) {
    std::vector<Vec2> ridge;
    // The bottom corners, here and after the loop, close the shape; the 13 ridge points between
    // them are 45 px apart.
    ridge.push_back({0, static_cast<float>(kHeight)});
    for (int i = 0; i <= 12; ++i) {
        const float x = kWidth * i / 12.0f;
        const float y = baseY - peak * (0.55f + 0.45f * std::sin(i * 1.7f + phase)) * (i % 2 ? 0.6f : 1.0f);
        ridge.push_back({x, y});
    }
    ridge.push_back({static_cast<float>(kWidth), static_cast<float>(kHeight)});
    p.FillPolygon(ridge, c);
}

// Painted back to front: the glow reaches 1.4 sizes from the centre, so it shows around the box,
// and the lighter border goes over the darker fill.
void DrawBlock(Painter& p, Vec2 centre, float size, Color accent) {
    const RectF r{centre.x - size / 2, centre.y - size / 2, size, size};
    p.FillRadialGlow(centre, size * 1.4f, accent.WithAlpha(0.8f));
    p.FillRoundedRect(r, size * 0.22f, Color::Lerp(accent, Color::Black(), 0.35f));
    p.StrokeRoundedRect(r, size * 0.22f, 2.5f, Color::Lerp(accent, Color::White(), 0.45f));
}

void DrawGem(Painter& p, Vec2 c, float s) {
    const Vec2 outline[] = {
        {c.x, c.y - s}, {c.x + s * 0.7f, c.y - s * 0.2f}, {c.x, c.y + s}, {c.x - s * 0.7f, c.y - s * 0.2f}};
    p.FillRadialGlow(c, s * 2.2f, Hex("#5ff2ff80"));
    p.FillPolygon(outline, Hex("#7df9ff"));
    // The facet reuses the outline's top and right points, so its outer edge matches the gem's
    // exactly.
    const Vec2 facet[] = {{c.x, c.y - s}, {c.x + s * 0.7f, c.y - s * 0.2f}, {c.x, c.y - s * 0.2f}};
    p.FillPolygon(facet, Hex("#e8feffcc"));
}

void DrawAvatar(Painter& p, Vec2 c) {
    // Trail: a strip of triangles fading out behind the dot.
    std::vector<Vec2> v;
    std::vector<Color> col;
    const Color head = Hex("#fff6c8e0");
    for (int i = 0; i < 10; ++i) {
        const float t0 = i / 10.0f, t1 = (i + 1) / 10.0f;
        // Path of the trail for t from 0 to 1: it starts at the dot and ends about 57 px to the
        // left and 160 px below.
        auto at = [&](float t) { return Vec2{c.x - 60 * t + 18 * std::sin(t * 3), c.y + 160 * t}; };
        const float w0 = 11 * (1 - t0), w1 = 11 * (1 - t1);
        const Vec2 a = at(t0), b = at(t1);
        // Width and alpha at the end of one piece equal those at the start of the next, so no step
        // shows at the joins. Both reach zero at t = 1.
        const Color ca = head.WithAlpha(head.a * (1 - t0)), cb = head.WithAlpha(head.a * (1 - t1));
        // Two triangles per piece share the diagonal from upper left to lower right. The colours
        // below must follow the same vertex order, six per piece.
        v.insert(v.end(), {a - Vec2{w0, 0}, a + Vec2{w0, 0}, b + Vec2{w1, 0}, a - Vec2{w0, 0},
                           b + Vec2{w1, 0}, b - Vec2{w1, 0}});
        col.insert(col.end(), {ca, ca, cb, ca, cb, cb});
    }
    // Drawn before the dot, whose radius of 13 covers the trail's 11 px half-width at its start.
    p.FillTriangles(v, col);
    p.FillRadialGlow(c, 70, Hex("#ffe27a90"));
    p.FillCircle(c, 13, Color::White());
    p.StrokeCircle(c, 26, 2, Hex("#8fe8ff90"));  // shield
}

// Each call paints over the ones before it, so the order runs from the sky through the mountains,
// fog and lanes to the HUD.
void DrawStage(Painter& p) {
    const Color accent = Hex("#ff4f9a");
    p.Clear(Color::Black());
    p.FillVerticalGradient({0, 0, kWidth, kHeight}, Hex("#1b0b3a"), Hex("#0a2a5e"));
    p.FillRadialGlow({kWidth * 0.7f, 180}, 260, Hex("#ff4f9a40"));
    DrawMountains(p, 760, 210, 0.3f, Hex("#13204a"));
    DrawMountains(p, 840, 150, 2.1f, Hex("#0b1433"));
    p.FillVerticalGradient({0, 620, kWidth, 340}, Hex("#9fc8ff00"), Hex("#9fc8ff30"));  // fog

    // Lanes and a safe line with its blocks.
    for (int i = 1; i < 9; ++i)
        p.DrawLine({kWidth * i / 9.0f, 0}, {kWidth * i / 9.0f, kHeight}, 1, Hex("#ffffff14"));
    p.FillRadialGlow({kWidth / 2.0f, 300}, 90, Hex("#bff6ff30"));
    p.DrawLine({0, 300}, {kWidth, 300}, 3, Hex("#bff6ffd0"));
    // Nine lanes of 60 px. Adding 0.5 to a lane number counted from 0 gives its middle, so lanes
    // 1, 2, 5 and 7 put blocks at x 90, 150, 330 and 450.
    const float lane = kWidth / 9.0f;
    for (int i : {1, 2, 5, 7}) DrawBlock(p, {lane * (i + 0.5f), 300}, lane * 0.72f, accent);
    DrawBlock(p, {lane * 3.5f, 520}, lane * 0.8f, Hex("#ffb347"));
    DrawGem(p, {lane * 6.5f, 470}, 14);
    DrawGem(p, {lane * 1.5f, 600}, 11);

    // Judge line and the avatar.
    p.DrawLine({30, 800}, {kWidth - 30.0f, 800}, 2, Hex("#ffffff50"));
    // Standing at y 800, the avatar has a trail that ends exactly at the bottom edge, 960.
    DrawAvatar(p, {kWidth * 0.55f, 800});

    // HUD.
    p.FillRoundedRect({16, 16, kWidth - 32.0f, 64}, 18, Hex("#00000060"));
    p.StrokeRoundedRect({16, 16, kWidth - 32.0f, 64}, 18, 1.5f, Hex("#ffffff30"));
    // Five marks 30 px apart, from x 44 to 164: the first three filled, the others only outlined.
    for (int i = 0; i < 5; ++i) {
        const Vec2 c{44.0f + i * 30.0f, 48};
        if (i < 3)
            p.FillCircle(c, 9, accent);
        else
            p.StrokeCircle(c, 8, 2, accent.WithAlpha(0.7f));
    }
    // Right-aligned at x 504, which leaves 20 px to the panel's right edge at 524.
    p.DrawText("12 480", {kWidth - 36.0f, 30}, 30, Color::White(), TextAlign::Right, engine::FontStyle::Bold);
    p.DrawText("Midnight Mountains", {kWidth / 2.0f, 110}, 22, Hex("#ffffffc0"), TextAlign::Center);
    p.DrawText("Drag to start", {kWidth / 2.0f, 880}, 28, Color::White(), TextAlign::Center,
               engine::FontStyle::Bold);
}

}  // namespace

// Any argument other than --window is taken as the output path, and the last one wins. The exit
// code is 0 only once the picture has been saved.
int main(int argc, char** argv) {
    std::string out = "draw_demo.png";
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--window")
            window = true;
        else
            out = argv[i];
    }
    engine::BackendOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.title = "Ravlune drawing demo";
    options.fontPath = RAVLUNE_RESOURCE_DIR "/fonts/DejaVuSans.ttf";

    std::unique_ptr<engine::Backend> backend;
    if (window) {
        std::string error;
        backend = engine::CreateWindowBackend(options, error);
        if (!backend) {
            std::fprintf(stderr, "engine_draw_demo: %s\n", error.c_str());
            return 1;
        }
    } else {
        backend = std::make_unique<engine::HeadlessBackend>(options);
    }

    // A window shows a few frames first so that it is mapped and sized when the picture is read.
    const int frames = window ? 30 : 1;
    bool saved = false;
    for (int frame = 0; frame < frames; ++frame) {
        // The events are collected every frame but not acted on; the demo ends by its frame count.
        std::vector<engine::InputEvent> events;
        backend->PollEvents(events);
        backend->RequestPicture();
        Painter* p = backend->BeginFrame();
        if (!p) return 1;
        DrawStage(*p);
        // Read before presenting: a presented back buffer holds nothing defined.
        if (frame == frames - 1) saved = p->SavePng(out);
        backend->EndFrame();
    }
    if (!saved) return 1;
    std::printf("engine_draw_demo: wrote %s\n", out.c_str());
    return 0;
}
