#pragma once
// Small glowing, outlined discs (bullets, gems' glints) drawn from pictures made once per size
// and colours: one unscaled blit each instead of a triangle mesh, a rim and a scaled, tinted glow,
// which on the software renderer is the difference between thousands of bullets and hundreds.
#include <SDL_render.h>

#include <cstdint>
#include <unordered_map>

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

class DiscSprites {
public:
    // Pictures larger than this on a side are not worth keeping: the mesh draws them.
    static constexpr int kMaxSide = 96;

    explicit DiscSprites(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~DiscSprites() { Clear(); }
    DiscSprites(const DiscSprites&) = delete;
    DiscSprites& operator=(const DiscSprites&) = delete;

    // The picture of the look (its side is odd, the disc centred on its middle pixel), or nullptr
    // when it would be too large or cannot be made. `side` receives its size in pixels.
    SDL_Texture* Get(const DiscLook& look, int& side);
    // Drops every picture (the device lost them, or too many sizes were asked for).
    void Clear();

private:
    SDL_Renderer* renderer_;
    std::unordered_map<std::uint64_t, std::pair<SDL_Texture*, int>> sprites_;
};

}  // namespace engine::render
