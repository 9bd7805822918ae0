#include "StretchedPictures.h"

#include <algorithm>

namespace engine::render {
namespace {
std::uint32_t Pack(SDL_Color c) {
    return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
}
bool Same(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
std::int64_t Bytes(const SDL_Rect& r) { return static_cast<std::int64_t>(r.w) * r.h * 4; }
}  // namespace

void StretchedPictures::Clear() {
    for (auto& p : pictures_)
        if (p.texture) SDL_DestroyTexture(p.texture);
    pictures_.clear();
}

bool StretchedPictures::Draw(std::uint32_t id, SDL_Texture* texture, const SDL_Rect& dst, SDL_Color tint,
                             const SDL_Rect& output) {
    int tw = 0, th = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0) return false;
    if (static_cast<std::int64_t>(dst.w) * dst.h < kMinPixels || (tw == dst.w && th == dst.h)) return false;
    SDL_Rect shown{};
    if (!SDL_IntersectRect(&dst, &output, &shown)) return true;  // nothing of it shows
    const std::uint32_t key = Pack(tint);
    auto it = std::find_if(pictures_.begin(), pictures_.end(), [&](const Picture& p) {
        return p.id == id && p.tint == key && Same(p.dst, dst) && Same(p.shown, shown);
    });
    if (it == pictures_.end()) {
        // First sight: remembered, drawn as it is (a picture that moves every frame is never made).
        MakeRoom(0);
        pictures_.push_back({id, dst, shown, key, nullptr, frame_});
        return false;
    }
    const bool seenBefore = it->lastFrame < frame_;
    it->lastFrame = frame_;
    if (!it->texture) {
        if (!seenBefore) return false;
        const Picture keep = *it;
        pictures_.erase(it);
        MakeRoom(Bytes(shown));
        SDL_Texture* made = Make(texture, dst, shown);
        if (!made) return false;
        pictures_.push_back({keep.id, keep.dst, keep.shown, keep.tint, made, frame_});
        it = pictures_.end() - 1;
    }
    return SDL_RenderCopy(renderer_, it->texture, nullptr, &shown) == 0;
}

// The part of the stretched picture that shows, drawn by SDL itself into a picture of that size
// (replacing, not blending, so it holds the scaled and tinted pixels and their alpha), so blending
// it later leaves what drawing the source would have left.
SDL_Texture* StretchedPictures::Make(SDL_Texture* source, const SDL_Rect& dst, const SDL_Rect& shown) {
    SDL_Texture* made =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, shown.w, shown.h);
    if (!made) return nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(source, &mode);
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    bool ok = SDL_SetRenderTarget(renderer_, made) == 0;
    if (ok) {
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        // The same call as an unkept draw makes, so the same scaling.
        const SDL_FRect at{static_cast<float>(dst.x - shown.x), static_cast<float>(dst.y - shown.y),
                           static_cast<float>(dst.w), static_cast<float>(dst.h)};
        ok = SDL_RenderCopyExF(renderer_, source, nullptr, &at, 0, nullptr, SDL_FLIP_NONE) == 0;
        SDL_SetTextureBlendMode(source, mode);
        ok = SDL_SetRenderTarget(renderer_, before) == 0 && ok;
    }
    if (!ok) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    SDL_SetTextureBlendMode(made, mode);
    return made;
}

// Drops the least recently drawn pictures (and remembered draws) until one of `bytes` fits.
void StretchedPictures::MakeRoom(std::int64_t bytes) {
    auto used = [&] {
        std::int64_t total = 0;
        for (const auto& p : pictures_)
            if (p.texture) total += Bytes(p.shown);
        return total;
    };
    while (!pictures_.empty() && (pictures_.size() >= kMaxPictures || used() + bytes > kMaxBytes)) {
        auto oldest =
            std::min_element(pictures_.begin(), pictures_.end(),
                             [](const Picture& a, const Picture& b) { return a.lastFrame < b.lastFrame; });
        if (oldest->texture) SDL_DestroyTexture(oldest->texture);
        pictures_.erase(oldest);
    }
}

}  // namespace engine::render
