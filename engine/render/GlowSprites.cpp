/*
 * Caches finished glow textures by exact size and colour. A hit in Get only refreshes the entry's
 * use stamp; a miss paints the picture row by row through GlowRow, uploads it and stores it. The
 * cache owns the textures, so a returned pointer lasts only until Clear or until a later Get
 * evicts it.
 */
#include "GlowSprites.h"

#include <algorithm>
#include <cmath>

#include "SpriteBlend.h"

namespace engine::render {

void GlowSprites::Clear() {
    for (auto& s : sprites_) SDL_DestroyTexture(s.texture);
    sprites_.clear();
}

SDL_Texture* GlowSprites::Get(int w, int h, SDL_Color color) {
    // Only the longer side has to reach kMinSide, so a 200 x 20 glow is kept.
    if (std::max(w, h) < kMinSide || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return nullptr;
    const std::uint32_t key = static_cast<std::uint32_t>(color.r) | static_cast<std::uint32_t>(color.g) << 8 |
                              static_cast<std::uint32_t>(color.b) << 16 |
                              static_cast<std::uint32_t>(color.a) << 24;
    ++clock_;
    for (auto& s : sprites_)
        if (s.w == w && s.h == h && s.color == key) {
            s.lastUse = clock_;
            return s.texture;
        }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    for (int y = 0; y < h; ++y)
        GlowRow(w, h, y, 0, w, color,
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                 y * surface->pitch));
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Room is made only once the new texture exists, so a failed creation costs no cached picture.
    if (sprites_.size() >= kMaxSprites) {
        auto oldest =
            std::min_element(sprites_.begin(), sprites_.end(),
                             [](const Sprite& a, const Sprite& b) { return a.lastUse < b.lastUse; });
        SDL_DestroyTexture(oldest->texture);
        sprites_.erase(oldest);
    }
    sprites_.push_back({w, h, key, texture, clock_});
    return texture;
}

}  // namespace engine::render
