#pragma once
// Small glowing, outlined discs (bullets, gems' glints) drawn from pictures made once per size
// and colours: one unscaled blit each instead of a triangle mesh, a rim and a scaled, tinted glow,
// which on the software renderer is the difference between thousands of bullets and hundreds.
#include <SDL_render.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine::render {

struct DiscLook {
    float radius = 0;      // pixels
    Color fill;            // straight alpha
    float outline = 0;     // stroke width in pixels, centred on the radius; 0: none
    Color outlineColor;    // straight alpha
    float glowRadius = 0;  // pixels; 0: none
    Color glowColor;       // at the centre, falling as (1 - d)^2 to nothing at glowRadius
};

// One look's picture: as a texture for SDL, and as RGBA8 rows (straight alpha) for the painter's
// own blend into the software renderer's surface.
struct DiscSprite {
    SDL_Texture* texture = nullptr;
    int side = 0;
    std::vector<std::uint32_t> pixels;
};

class DiscSprites {
public:
    // Pictures larger than this on a side are not worth keeping: the mesh draws them.
    static constexpr int kMaxSide = 96;

    explicit DiscSprites(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~DiscSprites() { Clear(); }
    DiscSprites(const DiscSprites&) = delete;
    DiscSprites& operator=(const DiscSprites&) = delete;

    // The picture of the look (its side is odd, the disc centred on its middle pixel), or nullptr
    // when it would be too large or cannot be made.
    const DiscSprite* Get(const DiscLook& look);
    // Drops every picture (the device lost them, or too many sizes were asked for).
    void Clear();

private:
    SDL_Renderer* renderer_;
    std::unordered_map<std::uint64_t, DiscSprite> sprites_;
};

}  // namespace engine::render
