#pragma once
// Immediate-mode 2D drawing in pixel coordinates (origin top-left, y down) on an SDL renderer.
// The same class serves the window (hardware or software renderer) and the headless back end
// (software renderer on a memory surface), so a screenshot shows exactly what a window shows.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

struct SDL_Renderer;

namespace engine {

enum class TextAlign { Left, Center, Right };

// A picture loaded once and drawn many times. 0 is "no texture".
using TextureId = std::uint32_t;

class Painter {
public:
    // Takes a renderer it does not own; fontPath is a TrueType font (the bundled DejaVu Sans).
    Painter(SDL_Renderer* renderer, std::string fontPath);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    int Width() const;   // output size in pixels
    int Height() const;

    void Clear(Color c);
    void FillRect(RectF r, Color c);
    void FillRoundedRect(RectF r, float radius, Color c);
    void StrokeRoundedRect(RectF r, float radius, float thickness, Color c);
    void FillCircle(Vec2 center, float radius, Color c);
    void StrokeCircle(Vec2 center, float radius, float thickness, Color c);
    // Convex or concave simple polygon (triangulated as a fan for convex, ear-clipping otherwise).
    void FillPolygon(std::span<const Vec2> points, Color c);
    void DrawLine(Vec2 a, Vec2 b, float thickness, Color c);
    void FillVerticalGradient(RectF r, Color top, Color bottom);
    // A soft disc: `inner` at the centre fading to fully transparent at `radius`.
    void FillRadialGlow(Vec2 center, float radius, Color inner);
    // Coloured triangles; `colors` has one colour per vertex, three vertices per triangle.
    void FillTriangles(std::span<const Vec2> vertices, std::span<const Color> colors);

    // UTF-8 text; `pos` is the anchor point: left/centre/right of the text's top line.
    void DrawText(std::string_view utf8, Vec2 pos, float pixelSize, Color c, TextAlign align = TextAlign::Left);
    Vec2 MeasureText(std::string_view utf8, float pixelSize);

    // PNG (or any format SDL_image reads). Returns 0 and logs on failure.
    TextureId LoadTexture(const std::string& path);
    // Draws the texture into dst, rotated by degrees about dst's centre, tinted (alpha included).
    void DrawTexture(TextureId id, RectF dst, float rotationDegrees = 0, Color tint = Color::White());

    void SetClip(std::optional<RectF> clip);

    // Writes what has been drawn since the last Clear to a PNG file. False (and a log line) on failure.
    bool SavePng(const std::string& path);
    // Reads the drawn pixels as RGBA8, row-major, Width()*Height()*4 bytes.
    bool ReadPixels(std::span<std::uint8_t> rgba);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
