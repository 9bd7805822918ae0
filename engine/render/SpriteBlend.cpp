/*
 * Blends pictures, soft glows and flat colours into a 32-bit SDL surface on the CPU. BlendSprite,
 * BlendGlow and BlendFill clip their rectangle, read the channel order from the surface's masks,
 * then run a row kernel over each remaining row. A glow is computed into a small buffer as RGBA
 * pixels and then takes the same blend path as a picture. Each kernel has a portable and an AVX2
 * form that must give the same bytes, so a change to one needs the same change in the other. The
 * target must have passed CanBlendInto and be locked if SDL requires it; Painter does both and
 * passes its Limit() as the clip.
 */
#include "SpriteBlend.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RAVLUNE_HAVE_X86 1
#endif

namespace engine::render {

namespace {

constexpr std::uint32_t kAlpha = 0xff000000u;

// Exchanges bytes 0 and 2 and leaves green and alpha in place: 0x80112233 becomes 0x80332211. As
// alpha stays in the top byte, it can be read before or after the swap.
std::uint32_t SwapRedBlue(std::uint32_t p) {
    return (p & 0xff00ff00u) | (p & 0xffu) << 16 | (p >> 16 & 0xffu);
}

// One pixel as SDL blends it: the colour channels weighted by a and 255 - a, each product
// divided by 256 on its own; the alpha channel the same with the source's weight 255.
std::uint32_t BlendPixel(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    // These two exits are needed for exact results, not just speed: dividing by 256 would turn a
    // channel of 255 into 254 even at alpha 255, and would darken the target a little under a
    // fully clear pixel.
    if (a == 0) return d;
    if (a == 255) return s;
    const std::uint32_t inv = 255 - a;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t sc = s >> shift & 0xffu, dc = d >> shift & 0xffu;
        // With a = 128, a source of 200 over a target of 100 gives (25600 >> 8) + (12700 >> 8) =
        // 100 + 49 = 149. The two weights add up to 255, so the sum stays below 256 and cannot
        // carry into the next channel.
        out |= ((sc * a >> 8) + (dc * inv >> 8)) << shift;
    }
    const std::uint32_t da = d >> 24;
    // Alpha loses a little to the two roundings: a = 128 over an opaque 255 gives 127 + 126 = 253.
    return out | ((a * 255 >> 8) + (da * inv >> 8)) << 24;
}

using RowKernel = void (*)(const std::uint32_t*, std::uint32_t*, int, bool);
using GlowKernel = void (*)(int, int, int, int, int, SDL_Color, std::uint32_t*);

RowKernel ChosenKernel() {
    // The static local makes the CPU query happen once, on first use; later calls return the
    // stored pointer.
    static const RowKernel kernel = HasAvx2() ? BlendRowAvx2 : BlendRowPortable;
    return kernel;
}

GlowKernel ChosenGlowKernel() {
    static const GlowKernel kernel = HasAvx2() ? GlowRowAvx2 : GlowRowPortable;
    return kernel;
}

}  // namespace

bool HasAvx2() {
#ifdef RAVLUNE_HAVE_X86
    // Asked at run time because the AVX2 functions are built through a target attribute, whatever
    // the rest of the program is built for. Calling one on a processor without AVX2 would stop on
    // an illegal instruction.
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

void BlendRowPortable(const std::uint32_t* src, std::uint32_t* dst, int count, bool swapRedBlue) {
    for (int i = 0; i < count; ++i) {
        // The source is brought into the target's channel order before blending, so the target
        // pixel never needs converting.
        const std::uint32_t s = swapRedBlue ? SwapRedBlue(src[i]) : src[i];
        dst[i] = BlendPixel(s, dst[i]);
    }
}

// Both glow kernels do the same IEEE operations in the same order (no fused multiply-add), so
// they give the same bytes: the distance from the centre in units of the half sizes, t = 1 - d,
// alpha = a * t * t rounded half up.
void GlowRowPortable(int w, int h, int row, int first, int count, SDL_Color color, std::uint32_t* out) {
    const float hw = static_cast<float>(w) * 0.5f, hh = static_cast<float>(h) * 0.5f;
    // Measured at the pixel's centre, which keeps the glow symmetric: with h = 4, row 0 gives 0.5
    // / 2 - 1 = -0.75 and row 3 gives +0.75.
    const float dy = (static_cast<float>(row) + 0.5f) / hh - 1.0f;
    const float a = static_cast<float>(color.a);
    const std::uint32_t rgb = static_cast<std::uint32_t>(color.r) | static_cast<std::uint32_t>(color.g) << 8 |
                              static_cast<std::uint32_t>(color.b) << 16;
    for (int i = 0; i < count; ++i) {
        const float dx = (static_cast<float>(first + i) + 0.5f) / hw - 1.0f;
        // Corners of the box lie more than 1 from the centre; the clamp gives them alpha 0, where
        // squaring a negative t would make them light up again.
        const float t = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
        // At half the radius t = 0.5, so a colour alpha of 200 gives 200 * 0.25 = 50. The largest
        // value before truncation is 255.5, so the result fits the top byte.
        out[i] = rgb | static_cast<std::uint32_t>(a * t * t + 0.5f) << 24;
    }
}

namespace {
// What SDL adds per channel: the colour premultiplied by its alpha, as the target holds it.
std::uint32_t PremultipliedFill(SDL_Color c, bool swapRedBlue, bool keepAlpha) {
    // Rounded down, so each product is at most a. The target's share is at most 255 - a, and the
    // row kernels can therefore add the two without overflowing a byte.
    const std::uint32_t a = c.a, r = c.r * a / 255, g = c.g * a / 255, b = c.b * a / 255;
    return (swapRedBlue ? b | r << 16 : r | b << 16) | g << 8 | (keepAlpha ? a << 24 : 0);
}
}  // namespace

void BlendFillRowPortable(std::uint32_t* dst, int count, SDL_Color color, bool swapRedBlue, bool keepAlpha) {
    // The added part is the same for every pixel, so it is worked out once per row. Red 200 at
    // alpha 128 adds 100; over a target of 100 the row gives 100 * 127 / 255 + 100 = 149.
    const std::uint32_t add = PremultipliedFill(color, swapRedBlue, keepAlpha), inv = 255u - color.a;
    // Without an alpha channel the loop stops after three bytes and the top byte is written as
    // zero. With one, an opaque target stays opaque: 255 * 127 / 255 + 128 = 255.
    const int channels = keepAlpha ? 32 : 24;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t d = dst[i];
        std::uint32_t out = 0;
        for (int shift = 0; shift < channels; shift += 8)
            out |= ((d >> shift & 0xffu) * inv / 255 + (add >> shift & 0xffu)) << shift;
        dst[i] = out;
    }
}

#ifdef RAVLUNE_HAVE_X86
namespace {
// Two pixels per 128-bit half, one channel per 16-bit word: BlendPixel's sums, eight at once.
__attribute__((target("avx2"))) inline __m256i BlendWords(__m256i s16, __m256i d16) {
    const __m256i alphaWord = _mm256_set1_epi64x(0x00ff000000000000ll);  // word 3 of each pixel
    const __m256i ff = _mm256_set1_epi16(0x00ff);
    // 0xff selects word 3, the alpha, for all four words of a pixel; the low and high shuffles
    // each cover one of the two pixels in a half.
    const __m256i w = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xff), 0xff);  // a in every word
    const __m256i sw = _mm256_or_si256(w, alphaWord);  // the alpha channel weighs 255
    const __m256i dw = _mm256_xor_si256(w, ff);        // 255 - a
    // A product is at most 255 * 255 = 65025, which fits an unsigned 16-bit word, so the low half
    // from mullo is the whole product. The shift must be the logical one, as large products have
    // the top bit set.
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s16, sw), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d16, dw), 8));
}

// d * inv / 255 + add per 16-bit word.
__attribute__((target("avx2"))) inline __m256i FillWords(__m256i d16, __m256i inv, __m256i magic,
                                                         __m256i add) {
    // mulhi already drops 16 bits and the shift by 7 makes 23. For d = 100 and inv = 127: 12700 *
    // 0x8081 >> 23 = 49, the same as 12700 / 255.
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(d16, inv), magic), 7),
                            add);
}
}  // namespace

// Eight source pixels over eight target pixels.
__attribute__((target("avx2"))) inline __m256i Blend8(__m256i s, __m256i d, __m256i clear, __m256i full) {
    const __m256i zero = _mm256_setzero_si256();
    // Unpacking and packing both work within each 128-bit half, so packus puts the pixels back in
    // their original order with no extra permute.
    const __m256i lo = BlendWords(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    const __m256i hi = BlendWords(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    // The two selects stand in for BlendPixel's early exits: clear lanes keep the target's exact
    // bytes and opaque lanes take the source's. The plain sum would turn a target of 200 under a
    // clear pixel into 199.
    const __m256i r = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), d, clear);
    return _mm256_blendv_epi8(r, s, full);
}

__attribute__((target("avx2"))) void BlendRowAvx2(const std::uint32_t* src, std::uint32_t* dst, int count,
                                                  bool swapRedBlue) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(255);
    // The byte shuffle indexes within each 128-bit half, hence the same sixteen positions twice.
    const __m256i swap = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6,
                                          5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i a = _mm256_srli_epi32(s, 24);
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        if (_mm256_movemask_epi8(clear) == -1) continue;  // nothing shows in these eight
        if (swapRedBlue) s = _mm256_shuffle_epi8(s, swap);
        auto* out = reinterpret_cast<__m256i*>(dst + i);
        const __m256i full = _mm256_cmpeq_epi32(a, opaque);
        // Eight opaque pixels are stored without reading the target at all.
        if (_mm256_movemask_epi8(full) == -1) {
            _mm256_storeu_si256(out, s);
            continue;
        }
        _mm256_storeu_si256(out, Blend8(s, _mm256_loadu_si256(out), clear, full));
    }
    if (i == count) return;
    // The last one to seven pixels, read and written through a mask (a small sprite's row often
    // ends so): lanes past the end read as clear and are not written.
    const __m256i tail =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    // With count = 11 the loop stops at i = 8 and the mask covers lanes 0 to 2. Masked-off lanes
    // are not accessed in memory, so this works at the very end of a buffer.
    __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), tail);
    const __m256i a = _mm256_srli_epi32(s, 24);
    if (swapRedBlue) s = _mm256_shuffle_epi8(s, swap);
    const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i), tail);
    const __m256i r = Blend8(s, d, _mm256_cmpeq_epi32(a, zero), _mm256_cmpeq_epi32(a, opaque));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), tail, r);
}

__attribute__((target("avx2"))) void GlowRowAvx2(int w, int h, int row, int first, int count, SDL_Color color,
                                                 std::uint32_t* out) {
    const float hw = static_cast<float>(w) * 0.5f, hh = static_cast<float>(h) * 0.5f;
    const float dy = (static_cast<float>(row) + 0.5f) / hh - 1.0f;
    const std::uint32_t rgb = static_cast<std::uint32_t>(color.r) | static_cast<std::uint32_t>(color.g) << 8 |
                              static_cast<std::uint32_t>(color.b) << 16;
    const __m256 vhw = _mm256_set1_ps(hw), dy2 = _mm256_set1_ps(dy * dy), one = _mm256_set1_ps(1.0f);
    const __m256 half = _mm256_set1_ps(0.5f), a = _mm256_set1_ps(static_cast<float>(color.a));
    const __m256i vrgb = _mm256_set1_epi32(static_cast<int>(rgb));
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 x = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(first + i), lane));
        // Keep the true divide and square root here: the faster estimate instructions would round
        // differently from GlowRowPortable.
        const __m256 dx = _mm256_sub_ps(_mm256_div_ps(_mm256_add_ps(x, half), vhw), one);
        const __m256 d = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), dy2));
        const __m256 t = _mm256_max_ps(_mm256_sub_ps(one, d), _mm256_setzero_ps());
        const __m256 alpha = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(a, t), t), half);
        const __m256i pixel = _mm256_or_si256(vrgb, _mm256_slli_epi32(_mm256_cvttps_epi32(alpha), 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixel);
    }
    // The portable kernel finishes the last zero to seven pixels. Since it gives the same bytes,
    // no seam shows; first must move on by i so that the columns continue.
    GlowRowPortable(w, h, row, first + i, count - i, color, out + i);
}
__attribute__((target("avx2"))) void BlendFillRowAvx2(std::uint32_t* dst, int count, SDL_Color color,
                                                      bool swapRedBlue, bool keepAlpha) {
    const std::uint32_t add32 = PremultipliedFill(color, swapRedBlue, keepAlpha);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i inv = _mm256_set1_epi16(static_cast<short>(255 - color.a));
    // One widened pair of pixels in each half serves both the low and the high unpack of the
    // target, as all pixels add the same colour.
    const __m256i add = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(add32)), zero);
    const __m256i magic = _mm256_set1_epi16(static_cast<short>(0x8081));  // x / 255 = x * 0x8081 >> 23
    // Clears the top byte when the target has no alpha, matching the portable loop, which writes
    // zero there.
    const __m256i mask = _mm256_set1_epi32(keepAlpha ? -1 : 0x00ffffff);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* p = reinterpret_cast<__m256i*>(dst + i);
        const __m256i d = _mm256_loadu_si256(p);
        const __m256i r = _mm256_packus_epi16(FillWords(_mm256_unpacklo_epi8(d, zero), inv, magic, add),
                                              FillWords(_mm256_unpackhi_epi8(d, zero), inv, magic, add));
        _mm256_storeu_si256(p, _mm256_and_si256(r, mask));
    }
    BlendFillRowPortable(dst + i, count - i, color, swapRedBlue, keepAlpha);
}
#else
void BlendFillRowAvx2(std::uint32_t* dst, int count, SDL_Color color, bool swapRedBlue, bool keepAlpha) {
    BlendFillRowPortable(dst, count, color, swapRedBlue, keepAlpha);
}
void GlowRowAvx2(int w, int h, int row, int first, int count, SDL_Color color, std::uint32_t* out) {
    GlowRowPortable(w, h, row, first, count, color, out);
}
void BlendRowAvx2(const std::uint32_t* src, std::uint32_t* dst, int count, bool swapRedBlue) {
    BlendRowPortable(src, dst, count, swapRedBlue);
}
#endif

bool CanBlendInto(const SDL_Surface* target) {
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN) return false;  // pictures are RGBA8 read as 32-bit words
    if (!target || !target->format || target->format->BytesPerPixel != 4) return false;
    // Green must be in byte 1, with red and blue in bytes 0 and 2 either way round. The blend
    // functions test only Rmask and take anything but 0x000000ff as the swapped order, so they
    // depend on this check.
    const SDL_PixelFormat& f = *target->format;
    const bool rgb = f.Rmask == 0x000000ffu && f.Gmask == 0x0000ff00u && f.Bmask == 0x00ff0000u;
    const bool bgr = f.Rmask == 0x00ff0000u && f.Gmask == 0x0000ff00u && f.Bmask == 0x000000ffu;
    return (rgb || bgr) && (f.Amask == kAlpha || f.Amask == 0);
}

void GlowRow(int w, int h, int row, int first, int count, SDL_Color color, std::uint32_t* out) {
    ChosenGlowKernel()(w, h, row, first, count, color, out);
}

void BlendGlow(SDL_Surface* target, int x, int y, int w, int h, SDL_Color color, const SDL_Rect& clip) {
    // Only the part inside the clip is computed, so a glow far larger than the screen costs no
    // more than its visible pixels. An empty overlap returns before any division by w or h.
    const int x0 = std::max(x, clip.x), y0 = std::max(y, clip.y);
    const int x1 = std::min(x + w, clip.x + clip.w), y1 = std::min(y + h, clip.y + clip.h);
    if (x0 >= x1 || y0 >= y1 || color.a == 0) return;
    const bool swap = target->format->Rmask != 0x000000ffu;
    const RowKernel blend = ChosenKernel();
    const GlowKernel glow = ChosenGlowKernel();
    constexpr int kChunk = 256;
    // A fixed buffer on the stack avoids an allocation: a visible width of 600 is done as 256, 256
    // and 88 pixels.
    std::uint32_t pixels[kChunk];
    auto* base = static_cast<std::uint8_t*>(target->pixels);
    for (int row = y0; row < y1; ++row) {
        auto* d = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(row) * target->pitch);
        for (int from = x0; from < x1; from += kChunk) {
            const int n = std::min(kChunk, x1 - from);
            // Row and column are counted from the glow's own corner, not the clipped one, so
            // clipping does not shift the falloff. With x = -100 and a clip starting at 0, the
            // first column is 100.
            glow(w, h, row - y, from - x, n, color, pixels);
            blend(pixels, d + from, n, swap);
        }
    }
}

void BlendFill(SDL_Surface* target, const SDL_Rect& rect, SDL_Color color, const SDL_Rect& clip) {
    SDL_Rect area{};
    // SDL returns false when the rectangles do not overlap. The clip must lie within the surface,
    // as nothing below checks rows or columns against its size.
    if (!SDL_IntersectRect(&rect, &clip, &area)) return;
    const bool swap = target->format->Rmask != 0x000000ffu, keepAlpha = target->format->Amask != 0;
    static const auto kernel = HasAvx2() ? BlendFillRowAvx2 : BlendFillRowPortable;
    auto* base = static_cast<std::uint8_t*>(target->pixels);
    for (int row = area.y; row < area.y + area.h; ++row)
        kernel(reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(row) * target->pitch) +
                   area.x,
               area.w, color, swap, keepAlpha);
}

void BlendSprite(const RgbaPixels& sprite, SDL_Surface* target, int x, int y, const SDL_Rect& clip) {
    const int x0 = std::max(x, clip.x), y0 = std::max(y, clip.y);
    const int x1 = std::min(x + sprite.width, clip.x + clip.w),
              y1 = std::min(y + sprite.height, clip.y + clip.h);
    if (x0 >= x1 || y0 >= y1) return;
    const bool swap = target->format->Rmask != 0x000000ffu;
    const RowKernel kernel = ChosenKernel();
    auto* base = static_cast<std::uint8_t*>(target->pixels);
    for (int row = y0; row < y1; ++row) {
        // Sprite rows are packed with no padding, so a row is width words long, while the surface
        // steps by its pitch in bytes. A sprite 10 wide at x = -3 with the clip at 0 skips 3
        // pixels of each row and draws 7.
        const std::uint32_t* s =
            sprite.pixels + static_cast<std::ptrdiff_t>(row - y) * sprite.width + (x0 - x);
        auto* d =
            reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(row) * target->pitch) + x0;
        kernel(s, d, x1 - x0, swap);
    }
}

}  // namespace engine::render
