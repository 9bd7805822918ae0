#pragma once
// Blends small straight-alpha pictures straight into the software renderer's target surface.
// SDL's own blit pays a clip, a format look-up and a branch per pixel for every copy; with
// thousands of bullets a frame that is most of the frame. The result is the same, byte for byte,
// as SDL's blended blit of the picture in the target's channel order (its fast path for 32-bit
// pixels: each channel s * a / 256 + d * (255 - a) / 256, alpha 0 left as is, alpha 255 copied).
#include <SDL_surface.h>

#include <cstdint>

namespace engine::render {

// A picture in memory: RGBA8 bytes (R first), straight alpha, rows `width` pixels apart.
struct RgbaPixels {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// True for the 32-bit targets whose colour bytes are R, G, B or B, G, R in the low three bytes
// with alpha (or nothing) in the top one: every surface SDL hands a software renderer here.
bool CanBlendInto(const SDL_Surface* target);

// Blends `sprite` onto `target` with its top-left pixel at (x, y), drawing only inside `clip`
// (already within the target). The target must pass CanBlendInto and be locked if it needs it.
void BlendSprite(const RgbaPixels& sprite, SDL_Surface* target, int x, int y, const SDL_Rect& clip);

// A soft disc filling a w x h box, `color` (straight alpha) at the centre falling as (1 - d)^2 to
// nothing at the rim: blended into `target` with the box's top-left at (x, y), inside `clip`,
// without a picture of it. The bytes are those of GlowRow's picture blended by SDL.
void BlendGlow(SDL_Surface* target, int x, int y, int w, int h, SDL_Color color, const SDL_Rect& clip);

// Pixels [first, first + count) of row `row` of that soft disc as RGBA8 (R in the low byte).
void GlowRow(int w, int h, int row, int first, int count, SDL_Color color, std::uint32_t* out);

// A one-colour rectangle (straight alpha 1..254) blended over `target` inside `clip`, exactly as
// SDL's blended rectangle fill: the colour premultiplied, each channel c * a / 255 + d * (255 - a)
// / 255 with both divisions truncated; targets without alpha get a zero top byte, as SDL writes.
void BlendFill(SDL_Surface* target, const SDL_Rect& rect, SDL_Color color, const SDL_Rect& clip);
void BlendFillRowPortable(std::uint32_t* dst, int count, SDL_Color color, bool swapRedBlue, bool keepAlpha);
void BlendFillRowAvx2(std::uint32_t* dst, int count, SDL_Color color, bool swapRedBlue, bool keepAlpha);

// The per-row kernels, for tests: `count` source pixels over `dst`; `swapRedBlue` for a target
// in B, G, R order. The vector one runs only where the processor has AVX2.
void BlendRowPortable(const std::uint32_t* src, std::uint32_t* dst, int count, bool swapRedBlue);
void BlendRowAvx2(const std::uint32_t* src, std::uint32_t* dst, int count, bool swapRedBlue);
bool HasAvx2();
void GlowRowPortable(int w, int h, int row, int first, int count, SDL_Color color, std::uint32_t* out);
void GlowRowAvx2(int w, int h, int row, int first, int count, SDL_Color color, std::uint32_t* out);

}  // namespace engine::render
