// The painter's own blend of small pictures into the software renderer's surface must leave
// exactly the bytes SDL's blended copy leaves: same colours, same alpha, same clipping.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "SpriteBlend.h"

namespace engine::render {
namespace {

// Deterministic bytes; no two neighbouring pixels alike.
struct Bytes {
    // The state must not be zero: shifts and exclusive ors of zero give zero, and the sequence
    // would never leave it.
    std::uint32_t s = 12345;
    std::uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
};

// A sprite whose alpha runs through every value, with runs of clear and opaque pixels long
// enough for the vector kernel's whole-block shortcuts.
std::vector<std::uint32_t> SpritePixels(int w, int h) {
    Bytes b;
    std::vector<std::uint32_t> px(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < px.size(); ++i) {
        // Alpha climbs by 7 per pixel and wraps, then two stretches of each 64 pixels are
        // overridden. Pixel 10 gets 70, pixel 3 gets 0, and pixel 45 gets 255 in place of 315 %
        // 256 = 59.
        std::uint32_t a = static_cast<std::uint32_t>(i * 7 % 256);
        if (i % 64 < 9) a = 0;
        if (i % 64 >= 40 && i % 64 < 50) a = 255;
        px[i] = (b.Next() & 0x00ffffffu) | a << 24;
    }
    return px;
}

// SDL's result: the sprite as a texture in the target's channel order, copied unscaled.
std::vector<std::uint8_t> BlendedBySdl(const std::vector<std::uint32_t>& background, Uint32 targetFormat,
                                       int tw, int th, const std::vector<std::uint32_t>& rgba, int w, int h,
                                       int x, int y, const SDL_Rect* clip) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, targetFormat);
    // One copy for the whole picture relies on rows without padding, which holds for SDL surfaces
    // of 32 bits per pixel, where the pitch is the width times 4.
    std::memcpy(target->pixels, background.data(), background.size() * 4);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    // A red mask other than the low byte means blue comes first in memory. The mask is used and
    // not the format name, so targets without alpha are sorted the same way.
    const bool bgr = target->format->Rmask != 0x000000ffu;
    // The surface borrows the caller's pixels without copying them, hence the const_cast. They are
    // only read here, and freeing the surface leaves them alone.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(rgba.data()), w, h,
                                                              32, w * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* ordered =
        SDL_ConvertSurfaceFormat(picture, bgr ? SDL_PIXELFORMAT_BGRA32 : SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, ordered);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(r, clip);
    const SDL_Rect dst{x, y, w, h};
    SDL_RenderCopy(r, t, nullptr, &dst);
    // SDL queues render commands, so without the flush the target could still hold the bare
    // background when it is copied out.
    SDL_RenderFlush(r);
    std::vector<std::uint8_t> out(static_cast<size_t>(tw) * th * 4);
    std::memcpy(out.data(), target->pixels, out.size());
    // The texture goes before the renderer, which destroys any textures it still owns.
    SDL_DestroyTexture(t);
    SDL_FreeSurface(ordered);
    SDL_FreeSurface(picture);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return out;
}

std::vector<std::uint8_t> BlendedByUs(const std::vector<std::uint32_t>& background, Uint32 targetFormat,
                                      int tw, int th, const std::vector<std::uint32_t>& rgba, int w, int h,
                                      int x, int y, const SDL_Rect* clip) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, targetFormat);
    std::memcpy(target->pixels, background.data(), background.size() * 4);
    EXPECT_TRUE(CanBlendInto(target));
    SDL_Rect whole{0, 0, tw, th}, limit = whole;
    // A null clip means the whole target. Otherwise the clip is cut down to the target, so the
    // limit handed on never reaches outside the pixels: {-10, -10, 30, 100} on a 48 by 30 target
    // becomes {0, 0, 20, 30}.
    if (clip) SDL_IntersectRect(clip, &whole, &limit);
    BlendSprite({rgba.data(), w, h}, target, x, y, limit);
    std::vector<std::uint8_t> out(static_cast<size_t>(tw) * th * 4);
    std::memcpy(out.data(), target->pixels, out.size());
    SDL_FreeSurface(target);
    return out;
}

TEST(SpriteBlend, LeavesTheSameBytesAsSdlsBlendedCopy) {
    // A width of 37 is four blocks of eight pixels and five left over, so unclipped rows need both
    // block and single pixel handling.
    constexpr int kTw = 48, kTh = 30, kW = 37, kH = 21;
    const std::vector<std::uint32_t> sprite = SpritePixels(kW, kH);
    std::vector<std::uint32_t> background(static_cast<size_t>(kTw) * kTh);
    Bytes b;
    b.s = 777;
    for (auto& p : background) p = b.Next();  // every alpha under the picture too
    const SDL_Rect inner{5, 3, 20, 17}, beyond{-10, -10, 30, 100};
    struct Case {
        std::string name;
        int x, y;
        const SDL_Rect* clip;
    };
    // At (30, 20) the picture would reach column 67 and row 41 of a 48 by 30 target, and at x 60
    // it starts past the right edge, so nothing may change.
    const std::vector<Case> cases = {
        {"inside", 4, 5, nullptr},
        {"off the left and top", -9, -6, nullptr},
        {"off the right and bottom", 30, 20, nullptr},
        {"clipped", 2, 1, &inner},
        {"clip beyond the target", 20, -4, &beyond},
        {"wholly outside", 60, 2, nullptr},
    };
    // In the last two formats the fourth byte is unused, yet it is compared too, so it must end up
    // as SDL leaves it.
    const std::vector<std::pair<std::string, Uint32>> formats = {{"RGBA", SDL_PIXELFORMAT_RGBA32},
                                                                 {"BGRA", SDL_PIXELFORMAT_BGRA32},
                                                                 {"RGB, no alpha", SDL_PIXELFORMAT_XBGR8888},
                                                                 {"BGR, no alpha", SDL_PIXELFORMAT_XRGB8888}};
    for (const auto& [formatName, format] : formats)
        for (const Case& c : cases) {
            SCOPED_TRACE(formatName + ", " + c.name);
            const auto want = BlendedBySdl(background, format, kTw, kTh, sprite, kW, kH, c.x, c.y, c.clip);
            const auto got = BlendedByUs(background, format, kTw, kTh, sprite, kW, kH, c.x, c.y, c.clip);
            int differing = 0;
            // Counting the bytes that differ keeps a failure message to one number, where
            // comparing the vectors directly would print their contents.
            for (size_t i = 0; i < want.size(); ++i) differing += want[i] != got[i];
            EXPECT_EQ(differing, 0);
        }
}

TEST(SpriteBlend, FillsRectanglesWithTheSameBytesAsSdl) {
    constexpr int kTw = 45, kTh = 20;
    std::vector<std::uint32_t> background(static_cast<size_t>(kTw) * kTh);
    Bytes b;
    for (auto& p : background) p = b.Next();
    // The rectangle starts left of the target and ends below it. Cut by the clip, it paints
    // columns 1 to 36 and rows 2 to 14, and the memcmp below also proves that the pixels around
    // that area are untouched.
    const SDL_Rect rect{-3, 2, 40, 30}, clip{1, 0, 43, 15};
    for (Uint32 format :
         {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_BGRA32, SDL_PIXELFORMAT_XBGR8888, SDL_PIXELFORMAT_XRGB8888})
        for (SDL_Color c : {SDL_Color{255, 45, 85, 1}, SDL_Color{255, 45, 85, 56},
                            SDL_Color{10, 200, 255, 128}, SDL_Color{255, 255, 255, 254}}) {
            SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + " alpha " + std::to_string(c.a));
            SDL_Surface* bySdl = SDL_CreateRGBSurfaceWithFormat(0, kTw, kTh, 32, format);
            SDL_Surface* byUs = SDL_CreateRGBSurfaceWithFormat(0, kTw, kTh, 32, format);
            std::memcpy(bySdl->pixels, background.data(), background.size() * 4);
            std::memcpy(byUs->pixels, background.data(), background.size() * 4);
            SDL_Renderer* r = SDL_CreateSoftwareRenderer(bySdl);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
            SDL_RenderSetClipRect(r, &clip);
            SDL_RenderFillRect(r, &rect);
            SDL_RenderFlush(r);
            // Must hold before BlendFill is called, so the test stops here if the format is
            // refused.
            ASSERT_TRUE(CanBlendInto(byUs));
            BlendFill(byUs, rect, c, clip);
            EXPECT_EQ(std::memcmp(bySdl->pixels, byUs->pixels, background.size() * 4), 0);
            SDL_DestroyRenderer(r);
            SDL_FreeSurface(bySdl);
            SDL_FreeSurface(byUs);
        }
}

TEST(SpriteBlend, VectorAndPortableKernelsAgreeOnEveryLengthAndAlpha) {
    // The AVX2 kernel cannot run on a processor without those instructions, so the test is skipped
    // there and not failed.
    if (!HasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    Bytes b;
    for (bool swap : {false, true})
        for (int count = 0; count <= 41; ++count) {
            // One pixel more than count is allocated, as a guard that a kernel writing too far
            // would change. It also keeps the vectors from being empty when count is 0.
            std::vector<std::uint32_t> src(static_cast<size_t>(count) + 1), a(src.size()), v(src.size());
            for (size_t i = 0; i < src.size(); ++i) {
                src[i] = b.Next();
                // Both kernels start from the same background, so any later difference comes from
                // the kernels.
                a[i] = v[i] = b.Next();
            }
            // All 256 alphas over the runs, plus whole blocks of clear and of opaque pixels.
            for (int i = 0; i < count; ++i) {
                // Adding a multiple of count starts each length at another alpha. The next two
                // lines make the first eight pixels, one full vector block, all clear when count %
                // 3 is 0 and all opaque when it is 1; other lengths stay mixed.
                std::uint32_t alpha = static_cast<std::uint32_t>((i * 37 + count * 11) % 256);
                if (count % 3 == 0 && i < 8) alpha = 0;
                if (count % 3 == 1 && i < 8) alpha = 255;
                src[static_cast<size_t>(i)] = (src[static_cast<size_t>(i)] & 0x00ffffffu) | alpha << 24;
            }
            BlendRowPortable(src.data(), a.data(), count, swap);
            BlendRowAvx2(src.data(), v.data(), count, swap);
            EXPECT_EQ(a, v) << "count " << count << (swap ? ", swapped" : "");  // the pixel past the end too
            // The fills go on over the rows just blended without a reset, so a mismatch in one
            // step can show up again in later ones.
            for (bool keepAlpha : {false, true}) {
                // Alpha is drawn from 1 to 254, so the fill is translucent and neither fully clear
                // nor fully opaque.
                const SDL_Color c{static_cast<Uint8>(b.Next()), static_cast<Uint8>(b.Next()),
                                  static_cast<Uint8>(b.Next()), static_cast<Uint8>(1 + b.Next() % 254)};
                BlendFillRowPortable(a.data(), count, c, swap, keepAlpha);
                BlendFillRowAvx2(v.data(), count, c, swap, keepAlpha);
                EXPECT_EQ(a, v) << "fill, count " << count;
            }
        }
}

TEST(SpriteBlend, GlowKernelsAgreeAndFallOffFromTheCentre) {
    const SDL_Color c{200, 120, 255, 170};
    // A square, a wide shape with odd sides and a tall narrow one, so the kernels meet different
    // proportions and, at widths 301 and 65, pixels left over after blocks of eight.
    for (auto [w, h] : {std::pair{64, 64}, std::pair{301, 97}, std::pair{65, 1000}}) {
        std::vector<std::uint32_t> portable(static_cast<size_t>(w)), vector(static_cast<size_t>(w));
        // Every seventh row is enough to cross the glow from top to bottom at less cost.
        for (int row = 0; row < h; row += 7) {
            GlowRowPortable(w, h, row, 0, w, c, portable.data());
            if (HasAvx2()) {
                GlowRowAvx2(w, h, row, 0, w, c, vector.data());
                EXPECT_EQ(portable, vector) << w << "x" << h << " row " << row;
            }
            // A part of a row is that part of the whole row.
            GlowRow(w, h, row, w / 3, w / 2, c, vector.data());
            EXPECT_TRUE(std::equal(vector.begin(), vector.begin() + w / 2, portable.begin() + w / 3)) << row;
        }
        // The middle row is made again because the loop leaves the buffer holding the last row it
        // visited.
        GlowRowPortable(w, h, h / 2, 0, w, c, portable.data());
        // The alpha of the colour, 170, is the peak. The tolerance allows for the centre falling
        // between pixels when a side is even.
        EXPECT_NEAR(static_cast<int>(portable[static_cast<size_t>(w / 2)] >> 24), 170, 8);  // the centre
        EXPECT_EQ(portable[0] >> 24, 0u);                                                   // the rim
        // Blue 255, green 120 and red 200 are 0xff, 0x78 and 0xc8 from high to low. The colour is
        // kept even where alpha is 0, so only alpha varies along the row.
        EXPECT_EQ(portable[0] & 0xffffffu, 0xff78c8u);  // the colour everywhere, R in the low byte
    }
}

TEST(SpriteBlend, RefusesTargetsItCannotWriteExactly) {
    // Being 32 bits wide is not enough: RGBA8888 keeps alpha in the low byte of the pixel value,
    // while the other two have pixels of two and three bytes.
    for (Uint32 format : {SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB24}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, SDL_BITSPERPIXEL(format), format);
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(CanBlendInto(s)) << SDL_GetPixelFormatName(format);
        SDL_FreeSurface(s);
    }
    // Null is answered with false, so a caller without a surface can ask without checking first.
    EXPECT_FALSE(CanBlendInto(nullptr));
}

}  // namespace
}  // namespace engine::render
