/*
 * Paints a round white falloff into a surface once and uploads it as a blended, linearly filtered
 * texture that the caller owns.
 */
#include "GlowTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::render {

SDL_Texture* CreateGlowTexture(SDL_Renderer* renderer) {
    constexpr int kSize = 128;  // scaled with linear filtering, smooth at any glow size
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < kSize; ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < kSize; ++x) {
            const float dx = (x + 0.5f) / (kSize * 0.5f) - 1.0f, dy = (y + 0.5f) / (kSize * 0.5f) - 1.0f;
            // Distance is 1 at the middle of each side and more in the corners, where the clamp
            // gives alpha 0. Halfway out, 255 * 0.25 rounds to 64.
            const float t = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            // Transparent pixels stay white too, so filtering does not darken the rim.
            row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
            row[x * 4 + 3] = static_cast<std::uint8_t>(std::lround(255.0f * t * t));
        }
    }
    SDL_Texture* glow = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    if (glow) {
        SDL_SetTextureBlendMode(glow, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(glow, SDL_ScaleModeLinear);
    }
    return glow;
}

}  // namespace engine::render
