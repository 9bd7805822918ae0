#pragma once
// Large soft glows (fog banks, halos) baked at their drawn size and colour, for the software
// renderer: there a scaled, tinted blit runs a generic per-pixel loop several times slower than
// the plain blended blit of a picture already at size, which is what these are drawn with.
#include <SDL_render.h>

#include <cstdint>
#include <vector>

namespace engine::render {

class GlowSprites {
public:
    // Smaller glows are cheap either way and change size or colour often (twinkling stars).
    static constexpr int kMinSide = 64;
    static constexpr int kMaxSide = 1024;
    static constexpr std::size_t kMaxSprites = 12;

    explicit GlowSprites(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~GlowSprites() { Clear(); }
    GlowSprites(const GlowSprites&) = delete;
    GlowSprites& operator=(const GlowSprites&) = delete;

    // A w x h picture of the glow in `color` (straight alpha at the centre, falling as (1 - d)^2
    // to nothing at the rim), or nullptr when its size is outside the kept range or it cannot be
    // made. The least recently drawn picture makes room for a new one.
    SDL_Texture* Get(int w, int h, SDL_Color color);
    void Clear();

private:
    struct Sprite {
        int w, h;
        std::uint32_t color;
        SDL_Texture* texture;
        std::uint64_t lastUse;
    };
    SDL_Renderer* renderer_;
    std::vector<Sprite> sprites_;
    std::uint64_t clock_ = 0;
};

}  // namespace engine::render
