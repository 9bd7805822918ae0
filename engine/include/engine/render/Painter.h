#pragma once
// Immediate-mode 2D drawing in pixel coordinates (origin top-left, y down) on an SDL renderer.
// The same class serves the window (hardware or software renderer) and the headless back end
// (software renderer on a memory surface), so a screenshot shows exactly what a window shows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

enum class TextAlign { Left, Center, Right };
enum class FontStyle { Regular, Bold };

// A picture loaded once and drawn many times. 0 is "no texture".
using TextureId = std::uint32_t;

// Counters of the rendered-text cache (for tests and frame statistics).
struct TextCacheStats {
    std::size_t entries = 0;   // strings held as textures
    std::size_t bytes = 0;     // their pixel memory
    std::uint64_t hits = 0;    // draws served from the cache
    std::uint64_t misses = 0;  // draws that rendered the string
};

class Painter {
public:
    // Takes a renderer it does not own; fontPath is a TrueType font (the bundled DejaVu Sans).
    Painter(SDL_Renderer* renderer, std::string fontPath);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // The surface a software renderer made with SDL_CreateSoftwareRenderer draws into (a window's
    // software renderer is found by itself). Small pictures (discs, baked glows) are then blended
    // straight into it, the same bytes SDL's copy leaves, at a fraction of its cost per draw.
    void SetTargetSurface(SDL_Surface* surface);

    int Width() const;  // output size in pixels
    int Height() const;

    void Clear(Color c);
    void FillRect(RectF r, Color c);
    void FillRoundedRect(RectF r, float radius, Color c);
    void StrokeRoundedRect(RectF r, float radius, float thickness, Color c);
    void FillCircle(Vec2 center, float radius, Color c);
    void StrokeCircle(Vec2 center, float radius, float thickness, Color c);
    // A disc with an outline `outline` px wide centred on its radius and a glow out to glowRadius
    // (0: none), as FillRadialGlow, FillCircle and StrokeCircle in that order would draw them, the
    // whole faded by `opacity`; small ones come from a picture made once per size and colours, on
    // whole pixels.
    void FillDisc(Vec2 center, float radius, Color fill, float outline, Color outlineColor, float glowRadius,
                  Color glowColor, float opacity = 1);
    // Convex or concave simple polygon (triangulated as a fan for convex, ear-clipping otherwise).
    void FillPolygon(std::span<const Vec2> points, Color c);
    void DrawLine(Vec2 a, Vec2 b, float thickness, Color c);
    void FillVerticalGradient(RectF r, Color top, Color bottom);
    // A soft disc: `inner` at the centre fading to fully transparent at `radius`.
    void FillRadialGlow(Vec2 center, float radius, Color inner);
    // Coloured triangles; `colors` has one colour per vertex, three vertices per triangle.
    void FillTriangles(std::span<const Vec2> vertices, std::span<const Color> colors);

    // UTF-8 text; `pos` is the anchor point: left/centre/right of the text's top line.
    void DrawText(std::string_view utf8, Vec2 pos, float pixelSize, Color c,
                  TextAlign align = TextAlign::Left);
    Vec2 MeasureText(std::string_view utf8, float pixelSize);
    // The same in a chosen style. Bold uses the font given to SetBoldFont, else the regular
    // font's "-Bold" sibling (DejaVuSans.ttf -> DejaVuSans-Bold.ttf), else the regular font.
    void DrawText(std::string_view utf8, Vec2 pos, float pixelSize, Color c, TextAlign align,
                  FontStyle style);
    Vec2 MeasureText(std::string_view utf8, float pixelSize, FontStyle style);
    void SetBoldFont(std::string path);

    // PNG (or any format SDL_image reads). Returns 0 and logs on failure.
    TextureId LoadTexture(const std::string& path);
    // Draws the texture into dst, rotated by degrees about dst's centre, tinted (alpha included).
    void DrawTexture(TextureId id, RectF dst, float rotationDegrees = 0, Color tint = Color::White());

    // Frees a texture; its id reads as "no texture" afterwards. Ids are not reused.
    void UnloadTexture(TextureId id);
    // Pixel size of a loaded texture, {0, 0} for an unknown id.
    Vec2 TextureSize(TextureId id) const;

    // Later drawing is limited to `clip` (pixels); an empty rectangle hides everything, nullopt
    // draws everywhere again. Clear ignores the clip.
    void SetClip(std::optional<RectF> clip);

    // After the graphics device lost its textures (SDL_RENDER_DEVICE_RESET, e.g. a phone app
    // coming back): pictures are loaded again under the same ids, text and glow are remade.
    void RecreateTextures();

    // The rendered-text cache keeps at most maxEntries strings and maxBytes of pixels
    // (defaults 256 and 32 MiB), dropping the least recently drawn first.
    TextCacheStats GetTextCacheStats() const;
    void SetTextCacheLimits(std::size_t maxEntries, std::size_t maxBytes);

    // Writes what has been drawn since the last Clear to a PNG file. False (and a log line) on failure.
    bool SavePng(const std::string& path);
    // Reads the drawn pixels as RGBA8, row-major, Width()*Height()*4 bytes.
    bool ReadPixels(std::span<std::uint8_t> rgba);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
