#include "GlowSprites.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

void GlowSprites::Clear() {
    for (auto& s : sprites_) SDL_DestroyTexture(s.texture);
    sprites_.clear();
}

SDL_Texture* GlowSprites::Get(int w, int h, SDL_Color color) {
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
    const float hw = static_cast<float>(w) * 0.5f, hh = static_cast<float>(h) * 0.5f;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
        const float dy = (static_cast<float>(y) + 0.5f) / hh - 1.0f;
        for (int x = 0; x < w; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / hw - 1.0f;
            const float t = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            row[x * 4 + 0] = color.r;
            row[x * 4 + 1] = color.g;
            row[x * 4 + 2] = color.b;
            row[x * 4 + 3] = static_cast<std::uint8_t>(std::lround(static_cast<float>(color.a) * t * t));
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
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
