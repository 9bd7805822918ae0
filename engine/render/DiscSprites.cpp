#include "DiscSprites.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::render {

namespace {

constexpr std::size_t kMaxSprites = 512;  // sizes and colours seen; beyond that start again

// Looked up once per bullet per frame, so rounding is done by adding a half and truncating (the
// values are never negative here), not by a library call.
std::uint32_t Pack(Color c) {
    auto b = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
}

// Sizes to a quarter pixel, colours to 8 bits: what a picture can show.
std::uint64_t Key(const DiscLook& l) {
    auto q = [](float v) {
        return static_cast<std::uint64_t>(std::min(std::max(0.0f, v), 1.0e4f) * 4 + 0.5f) & 0x3ff;
    };
    std::uint64_t k = q(l.radius) | q(l.outline) << 10 | q(l.glowRadius) << 20;
    std::uint64_t colours = Pack(l.fill);
    colours = colours * 0x9e3779b97f4a7c15ull ^ Pack(l.outlineColor);
    colours = colours * 0x9e3779b97f4a7c15ull ^ Pack(l.glowColor);
    return k ^ colours << 30 ^ colours >> 34;
}

// Straight-alpha "over": `top` with coverage a on top of `under`.
void Over(float* under, Color top, float a) {
    const float ta = top.a * a;
    if (ta <= 0) return;
    const float ua = under[3], oa = ta + ua * (1 - ta);
    for (int i = 0; i < 3; ++i) {
        const float tc = i == 0 ? top.r : i == 1 ? top.g : top.b;
        under[i] = (tc * ta + under[i] * ua * (1 - ta)) / oa;
    }
    under[3] = oa;
}

}  // namespace

void DiscSprites::Clear() {
    for (auto& [key, sprite] : sprites_) SDL_DestroyTexture(sprite.texture);
    sprites_.clear();
}

const DiscSprite* DiscSprites::Get(const DiscLook& l) {
    const float reach = std::max({l.radius + l.outline * 0.5f, l.glowRadius, 0.0f}) + 1;
    if (!(l.radius > 0) || !(reach < static_cast<float>(kMaxSide))) return nullptr;
    int side = 2 * static_cast<int>(std::ceil(reach)) + 1;
    if (side > kMaxSide) return nullptr;
    const std::uint64_t key = Key(l);
    if (auto it = sprites_.find(key); it != sprites_.end()) return &it->second;
    if (sprites_.size() >= kMaxSprites) Clear();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    const float mid = static_cast<float>(side) * 0.5f;
    // Strokes under a pixel wide are drawn a pixel wide and fainter, as the painter draws them.
    const float band = std::max(1.0f, l.outline), bandAlpha = l.outline >= 1 ? 1 : l.outline;
    for (int y = 0; y < side; ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < side; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - mid, dy = static_cast<float>(y) + 0.5f - mid;
            const float d = std::sqrt(dx * dx + dy * dy);
            float px[4] = {0, 0, 0, 0};
            if (l.glowRadius > 0) {
                const float g = std::max(0.0f, 1 - d / l.glowRadius);
                Over(px, l.glowColor, g * g);
            }
            // A one-pixel rim fading across the true edge.
            Over(px, l.fill, std::clamp(l.radius + 0.5f - d, 0.0f, 1.0f));
            if (l.outline > 0)
                Over(px, l.outlineColor,
                     bandAlpha * std::clamp(band * 0.5f + 0.5f - std::fabs(d - l.radius), 0.0f, 1.0f));
            for (int i = 0; i < 4; ++i)
                row[x * 4 + i] = static_cast<std::uint8_t>(std::lround(std::clamp(px[i], 0.0f, 1.0f) * 255));
        }
    }
    // The glow's tail rounds to nothing short of its radius: a rim with no visible pixel is cut
    // off (evenly on all sides, so the disc stays on the middle pixel), as every blit pays for it.
    int margin = side / 2;
    for (int y = 0; y < side; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < side; ++x)
            if (row[x * 4 + 3] != 0) margin = std::min({margin, x, y, side - 1 - x, side - 1 - y});
    }
    if (margin > 0) {
        const int cropped = side - 2 * margin;
        SDL_Surface* c = SDL_CreateRGBSurfaceWithFormat(0, cropped, cropped, 32, SDL_PIXELFORMAT_RGBA32);
        if (!c) {
            SDL_FreeSurface(s);
            return nullptr;
        }
        for (int y = 0; y < cropped; ++y)
            std::memcpy(static_cast<std::uint8_t*>(c->pixels) + y * c->pitch,
                        static_cast<const std::uint8_t*>(s->pixels) + (y + margin) * s->pitch + margin * 4,
                        static_cast<std::size_t>(cropped) * 4);
        SDL_FreeSurface(s);
        s = c;
        side = cropped;
    }
    DiscSprite sprite;
    sprite.side = side;
    sprite.pixels.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y)
        std::memcpy(sprite.pixels.data() + static_cast<std::ptrdiff_t>(y) * side,
                    static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<std::size_t>(side) * 4);
    sprite.texture = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (!sprite.texture) return nullptr;
    SDL_SetTextureBlendMode(sprite.texture, SDL_BLENDMODE_BLEND);
    return &(sprites_[key] = std::move(sprite));
}

}  // namespace engine::render
