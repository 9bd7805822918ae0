#include "engine/render/Painter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "DiscSprites.h"
#include "GlowSprites.h"
#include "GlowTexture.h"
#include "MeshBuilder.h"
#include "SpriteBlend.h"
#include "StretchedPictures.h"
#include "TextCache.h"
#include "TextureStore.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Beyond this the software rasteriser's fixed-point maths overflows; nothing on screen is there.
constexpr float kMaxCoordinate = 1.0e6f;

bool Drawable(const SDL_Vertex& v) {
    return std::fabs(v.position.x) <= kMaxCoordinate && std::fabs(v.position.y) <= kMaxCoordinate;
}

SDL_Rect Covering(RectF r) {
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Finite(RectF r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

// A colour that blends to nothing: drawing it leaves every pixel as it was, so it is not drawn
// (a faded-out full-screen flash would otherwise cost a blended pass over the whole screen).
bool Invisible(Color c) { return render::ToSdl(c).a == 0; }
}  // namespace

struct Painter::Impl {
    Impl(SDL_Renderer* r, std::string fontPath)
        : renderer(r), text(r, std::move(fontPath)), textures(r), discs(r), glows(r), stretched(r) {}

    // The software renderer truncates a rectangle's corner and size separately; rounding both
    // edges first keeps its width and position to the nearest pixel.
    SDL_FRect ToSdlRect(RectF r) const {
        if (!software) return {r.x, r.y, r.w, r.h};
        const float x0 = std::floor(r.x + 0.5f), y0 = std::floor(r.y + 0.5f);
        const float x1 = std::floor(r.x + r.w + 0.5f), y1 = std::floor(r.y + r.h + 0.5f);
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // Opaque rectangles skip the per-pixel blend, which the software renderer does even at full alpha.
    void FillSoftwareRect(const SDL_FRect& r, SDL_Color c) {
        if (c.a < 255 && direct) {  // the painter's own blend: SDL's reads and writes each pixel by format
            SDL_RenderFlush(renderer);
            if (!SDL_MUSTLOCK(direct) || SDL_LockSurface(direct) == 0) {
                // Whole pixels already; SDL truncates the same way.
                const SDL_Rect at{static_cast<int>(r.x), static_cast<int>(r.y),
                                  std::max(static_cast<int>(r.w), 1), std::max(static_cast<int>(r.h), 1)};
                render::BlendFill(direct, at, c, Limit());
                if (SDL_MUSTLOCK(direct)) SDL_UnlockSurface(direct);
                return;
            }
        }
        if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer, &r);
        if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }

    // Sends what the mesh holds as one geometry call and empties it.
    void Submit() {
        const auto& v = mesh.Vertices();
        const auto& solid = mesh.SolidIndices();
        const auto& blended = mesh.Indices();
        bool ok = !mesh.Empty() && !hideAll;
        for (size_t i = 0; ok && i < v.size(); ++i) ok = Drawable(v[i]);  // NaN fails too
        if (ok && !solid.empty()) {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_RenderGeometry(renderer, nullptr, v.data(), static_cast<int>(v.size()), solid.data(),
                               static_cast<int>(solid.size()));
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        }
        if (ok && !blended.empty()) {
            SDL_RenderGeometry(renderer, nullptr, v.data(), static_cast<int>(v.size()), blended.data(),
                               static_cast<int>(blended.size()));
        }
        mesh.Clear();
    }

    ~Impl() {
        if (glow) SDL_DestroyTexture(glow);
    }

    // Whether pictures can be blended straight into the software renderer's surface this frame:
    // only while SDL draws into it one to one (no render target, no scale, no viewport offset).
    // Checked when a frame starts (Clear), as a window's surface is replaced when it resizes.
    void RefreshDirectTarget() {
        direct = nullptr;
        if (!software) return;
        SDL_Surface* target = surface;
        if (!target) {
            if (SDL_Window* window = SDL_RenderGetWindow(renderer)) target = SDL_GetWindowSurface(window);
        }
        if (!target || !render::CanBlendInto(target) || SDL_GetRenderTarget(renderer) != nullptr) return;
        float sx = 0, sy = 0;
        SDL_RenderGetScale(renderer, &sx, &sy);
        SDL_Rect view{};
        SDL_RenderGetViewport(renderer, &view);
        if (sx != 1 || sy != 1 || view.x != 0 || view.y != 0 || view.w != target->w || view.h != target->h)
            return;
        direct = target;
    }

    // Where drawing may land in the surface: the clip within it.
    SDL_Rect Limit() const {
        SDL_Rect limit{0, 0, direct->w, direct->h};
        if (clipped && !SDL_IntersectRect(&clip, &limit, &limit)) return {0, 0, 0, 0};
        return limit;
    }

    // Blends an RGBA8 picture with its top-left at (x, y) into the surface; false when that
    // cannot be done here and SDL has to draw it.
    bool BlendDirect(const std::uint32_t* pixels, int w, int h, int x, int y) {
        if (!direct) return false;
        SDL_RenderFlush(renderer);  // what SDL still has queued lies under this picture
        if (SDL_MUSTLOCK(direct) && SDL_LockSurface(direct) != 0) return false;
        render::BlendSprite({pixels, w, h}, direct, x, y, Limit());
        if (SDL_MUSTLOCK(direct)) SDL_UnlockSurface(direct);
        return true;
    }

    // Made when first needed; a failure is reported once.
    SDL_Texture* GlowTexture() {
        if (glow || glowFailed) return glow;
        glow = render::CreateGlowTexture(renderer);
        if (!glow) {
            glowFailed = true;
            log::Warning(std::string("[Painter] cannot create the glow picture: ") + SDL_GetError());
        }
        return glow;
    }

    SDL_Renderer* renderer;
    SDL_Texture* glow = nullptr;
    bool glowFailed = false;
    render::TextCache text;
    render::TextureStore textures;
    render::MeshBuilder mesh;
    render::DiscSprites discs;
    render::GlowSprites glows;
    render::StretchedPictures stretched;
    bool hideAll = false;            // an empty clip rectangle
    bool software = false;           // SDL's software renderer, which works in whole pixels
    SDL_Surface* surface = nullptr;  // what the software renderer draws into, when told
    SDL_Surface* direct = nullptr;   // the same, while pictures may be blended into it
    bool clipped = false;            // `clip` limits drawing
    SDL_Rect clip{};
};

Painter::Painter(SDL_Renderer* renderer, std::string fontPath)
    : impl_(std::make_unique<Impl>(renderer, std::move(fontPath))) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // SDL's software renderer truncates vertex positions to whole pixels, and draws a pair of
    // triangles that forms an upright one-colour rectangle as a rectangle with truncated edges
    // (a 2-px line then comes out 1 px wide). Rounding the vertices first makes both exact and
    // keeps shapes centred where they were asked for.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
        impl_->software = true;
        impl_->mesh.SetSnapToPixels(true);
        impl_->mesh.SetSplitOpaque(true);
        impl_->RefreshDirectTarget();
    }
}

Painter::~Painter() = default;

void Painter::SetTargetSurface(SDL_Surface* surface) {
    impl_->surface = surface;
    impl_->RefreshDirectTarget();
}

int Painter::Width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return w;
}

int Painter::Height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return h;
}

void Painter::Clear(Color c) {
    impl_->RefreshDirectTarget();
    impl_->stretched.NextFrame();
    const SDL_Color s = render::ToSdl(c);
    SDL_SetRenderDrawColor(impl_->renderer, s.r, s.g, s.b, s.a);
    SDL_RenderClear(impl_->renderer);
}

void Painter::FillRect(RectF r, Color c) {
    if (Invisible(c) || impl_->hideAll || !Finite(r) || r.w <= 0 || r.h <= 0) return;
    const SDL_Color s = render::ToSdl(c);
    const SDL_FRect f = impl_->ToSdlRect(r);
    if (f.w <= 0 || f.h <= 0) return;
    if (impl_->software) {
        impl_->FillSoftwareRect(f, s);
        return;
    }
    SDL_SetRenderDrawColor(impl_->renderer, s.r, s.g, s.b, s.a);
    SDL_RenderFillRectF(impl_->renderer, &f);
}

void Painter::FillRoundedRect(RectF r, float radius, Color c) {
    if (!Finite(r) || Invisible(c)) return;
    impl_->mesh.AddRoundedRectFill(r, radius, render::ToSdl(c));
    impl_->Submit();
}

void Painter::StrokeRoundedRect(RectF r, float radius, float thickness, Color c) {
    if (!Finite(r) || Invisible(c)) return;
    impl_->mesh.AddRoundedRectStroke(r, radius, thickness, render::ToSdl(c));
    impl_->Submit();
}

void Painter::FillCircle(Vec2 center, float radius, Color c) {
    if (Invisible(c)) return;
    impl_->mesh.AddCircleFill(center, radius, render::ToSdl(c));
    impl_->Submit();
}

void Painter::StrokeCircle(Vec2 center, float radius, float thickness, Color c) {
    if (Invisible(c)) return;
    impl_->mesh.AddCircleStroke(center, radius, thickness, render::ToSdl(c));
    impl_->Submit();
}

void Painter::FillDisc(Vec2 center, float radius, Color fill, float outline, Color outlineColor,
                       float glowRadius, Color glowColor, float opacity) {
    if (impl_->hideAll || !std::isfinite(center.x) || !std::isfinite(center.y) ||
        std::fabs(center.x) > kMaxCoordinate || std::fabs(center.y) > kMaxCoordinate)
        return;
    const render::DiscSprite* sprite =
        impl_->discs.Get({radius, fill, outline, outlineColor, glowRadius, glowColor});
    if (!sprite) {  // too large to keep as a picture
        auto fade = [opacity](Color c) {
            c.a *= opacity;
            return c;
        };
        if (glowRadius > 0 && glowColor.a > 0) FillRadialGlow(center, glowRadius, fade(glowColor));
        FillCircle(center, radius, fade(fill));
        if (outline > 0 && outlineColor.a > 0) StrokeCircle(center, radius, outline, fade(outlineColor));
        return;
    }
    const auto alpha = static_cast<Uint8>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255));
    if (alpha == 0) return;
    // Unscaled, on whole pixels: the blit the software renderer does fastest.
    const int side = sprite->side, half = side / 2;
    const SDL_Rect dst{static_cast<int>(std::lround(center.x)) - half,
                       static_cast<int>(std::lround(center.y)) - half, side, side};
    if (alpha == 255 && impl_->BlendDirect(sprite->pixels.data(), side, side, dst.x, dst.y)) return;
    SDL_SetTextureAlphaMod(sprite->texture, alpha);
    SDL_RenderCopy(impl_->renderer, sprite->texture, nullptr, &dst);
}

void Painter::FillPolygon(std::span<const Vec2> points, Color c) {
    if (Invisible(c)) return;
    // An upright rectangle reaching past every edge of the output (a full-screen flash) has its
    // soft rim off the output, so what shows is one colour over the whole output. The software
    // renderer would blend it as triangles through a scratch surface as large as the screen.
    if (impl_->software && points.size() == 4) {
        const float w = static_cast<float>(Width()), h = static_cast<float>(Height());
        bool upright = true;
        float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
        for (size_t i = 0; i < 4; ++i) {
            const Vec2 a = points[i], b = points[(i + 1) % 4];
            upright = upright && (a.x == b.x || a.y == b.y);
            x0 = std::min(x0, a.x), y0 = std::min(y0, a.y), x1 = std::max(x1, a.x), y1 = std::max(y1, a.y);
        }
        if (upright && x0 <= -1 && y0 <= -1 && x1 >= w + 1 && y1 >= h + 1 &&
            x1 - x0 + y1 - y0 < kMaxCoordinate) {
            FillRect({0, 0, w, h}, c);
            return;
        }
    }
    impl_->mesh.AddFill(points, render::ToSdl(c));
    impl_->Submit();
}

void Painter::DrawLine(Vec2 a, Vec2 b, float thickness, Color c) {
    if (Invisible(c)) return;
    impl_->mesh.AddLine(a, b, thickness, render::ToSdl(c));
    impl_->Submit();
}

void Painter::FillVerticalGradient(RectF r, Color top, Color bottom) {
    if (!Finite(r) || r.w <= 0 || r.h <= 0 || (Invisible(top) && Invisible(bottom))) return;
    if (impl_->software) {
        // Row by row: the software rasteriser interpolates vertex colours per pixel several
        // times slower than it fills one-colour rows, and rows sample the exact colour.
        if (impl_->hideAll) return;
        const SDL_FRect px = impl_->ToSdlRect(r);
        const int rows = static_cast<int>(px.h);
        for (int y = 0; y < rows; ++y) {
            const float t = math::Clamp01((px.y + static_cast<float>(y) + 0.5f - r.y) / r.h);
            impl_->FillSoftwareRect({px.x, px.y + static_cast<float>(y), px.w, 1},
                                    render::ToSdl(Color::Lerp(top, bottom, t)));
        }
        return;
    }
    auto& m = impl_->mesh;
    const SDL_Color t = render::ToSdl(top), b = render::ToSdl(bottom);
    const int i0 = m.AddVertex({r.x, r.y}, t);
    const int i1 = m.AddVertex({r.x + r.w, r.y}, t);
    const int i2 = m.AddVertex({r.x + r.w, r.y + r.h}, b);
    const int i3 = m.AddVertex({r.x, r.y + r.h}, b);
    m.AddTriangle(i0, i1, i2);
    m.AddTriangle(i0, i2, i3);
    impl_->Submit();
}

void Painter::FillRadialGlow(Vec2 center, float radius, Color inner) {
    // One tinted quad of a soft disc picture: smoother than rings of triangles and far cheaper,
    // above all on the software renderer.
    if (impl_->hideAll || !(radius > 0) || !std::isfinite(center.x) || !std::isfinite(center.y) ||
        radius > kMaxCoordinate) {
        return;
    }
    const SDL_Color s = render::ToSdl(inner);
    if (s.a == 0) return;
    const SDL_FRect dst = impl_->ToSdlRect({center.x - radius, center.y - radius, radius * 2, radius * 2});
    if (impl_->software) {
        // Large glows on whole pixels, unscaled: computed straight into the surface where the
        // painter may write it (at any size: only the pixels on the output cost), else a picture
        // already at size and colour.
        const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
        if (std::max(w, h) >= render::GlowSprites::kMinSide && impl_->direct) {
            SDL_RenderFlush(impl_->renderer);
            if (!SDL_MUSTLOCK(impl_->direct) || SDL_LockSurface(impl_->direct) == 0) {
                render::BlendGlow(impl_->direct, static_cast<int>(dst.x), static_cast<int>(dst.y), w, h, s,
                                  impl_->Limit());
                if (SDL_MUSTLOCK(impl_->direct)) SDL_UnlockSurface(impl_->direct);
                return;
            }
        }
        if (SDL_Texture* baked = impl_->glows.Get(w, h, s)) {
            const SDL_Rect at{static_cast<int>(dst.x), static_cast<int>(dst.y), w, h};
            SDL_RenderCopy(impl_->renderer, baked, nullptr, &at);
            return;
        }
    }
    SDL_Texture* glow = impl_->GlowTexture();
    if (!glow) return;
    SDL_SetTextureColorMod(glow, s.r, s.g, s.b);
    SDL_SetTextureAlphaMod(glow, s.a);
    SDL_RenderCopyF(impl_->renderer, glow, nullptr, &dst);
}

void Painter::FillTriangles(std::span<const Vec2> vertices, std::span<const Color> colors) {
    // A colour list shorter than the vertex list limits what is drawn to whole triangles.
    const size_t count = std::min(vertices.size(), colors.size()) / 3 * 3;
    auto& m = impl_->mesh;
    for (size_t i = 0; i < count; i += 3) {
        const int a = m.AddVertex(vertices[i], render::ToSdl(colors[i]));
        const int b = m.AddVertex(vertices[i + 1], render::ToSdl(colors[i + 1]));
        const int c = m.AddVertex(vertices[i + 2], render::ToSdl(colors[i + 2]));
        m.AddTriangle(a, b, c);
    }
    impl_->Submit();
}

void Painter::DrawText(std::string_view utf8, Vec2 pos, float pixelSize, Color c, TextAlign align) {
    DrawText(utf8, pos, pixelSize, c, align, FontStyle::Regular);
}

void Painter::DrawText(std::string_view utf8, Vec2 pos, float pixelSize, Color c, TextAlign align,
                       FontStyle style) {
    if (impl_->hideAll || !std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
    const auto* t = impl_->text.Get(utf8, render::TextCache::ToPixelSize(pixelSize), align, style);
    if (!t) return;
    float x = pos.x;
    if (align == TextAlign::Center)
        x -= static_cast<float>(t->width) * 0.5f;
    else if (align == TextAlign::Right)
        x -= static_cast<float>(t->width);
    // Whole pixels keep glyphs as crisp as they were rendered.
    const SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(pos.y)), t->width,
                       t->height};
    const SDL_Color s = render::ToSdl(c);
    if (s.a == 0) return;
    SDL_SetTextureColorMod(t->texture, s.r, s.g, s.b);
    SDL_SetTextureAlphaMod(t->texture, s.a);
    SDL_RenderCopy(impl_->renderer, t->texture, nullptr, &dst);
}

Vec2 Painter::MeasureText(std::string_view utf8, float pixelSize) {
    return MeasureText(utf8, pixelSize, FontStyle::Regular);
}

Vec2 Painter::MeasureText(std::string_view utf8, float pixelSize, FontStyle style) {
    return impl_->text.Measure(utf8, render::TextCache::ToPixelSize(pixelSize), style);
}

void Painter::SetBoldFont(std::string path) { impl_->text.SetBoldFont(std::move(path)); }

TextureId Painter::LoadTexture(const std::string& path) { return impl_->textures.Load(path); }

void Painter::UnloadTexture(TextureId id) {
    impl_->stretched.Clear();  // an id may be given again to another picture
    impl_->textures.Unload(id);
}

Vec2 Painter::TextureSize(TextureId id) const {
    SDL_Texture* t = impl_->textures.Find(id);
    int w = 0, h = 0;
    if (t) SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Painter::DrawTexture(TextureId id, RectF dst, float rotationDegrees, Color tint) {
    SDL_Texture* t = impl_->textures.Find(id);
    if (!t || impl_->hideAll || !Finite(dst) || !std::isfinite(rotationDegrees)) return;
    const SDL_Color s = render::ToSdl(tint);
    if (s.a == 0) return;
    SDL_SetTextureColorMod(t, s.r, s.g, s.b);
    SDL_SetTextureAlphaMod(t, s.a);
    const SDL_FRect d = impl_->ToSdlRect(dst);
    // Whole pixels on the software renderer (ToSdlRect), drawn one to one while `direct` is set.
    if (impl_->direct && !impl_->clipped && rotationDegrees == 0 && std::fabs(d.x) < 1e6f &&
        std::fabs(d.y) < 1e6f && d.w < 1e5f && d.h < 1e5f) {
        const SDL_Rect at{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w),
                          static_cast<int>(d.h)};
        if (impl_->stretched.Draw(id, t, at, s, {0, 0, impl_->direct->w, impl_->direct->h})) return;
    }
    SDL_RenderCopyExF(impl_->renderer, t, nullptr, &d, rotationDegrees, nullptr, SDL_FLIP_NONE);
}

void Painter::SetClip(std::optional<RectF> clip) {
    impl_->hideAll = false;
    impl_->clipped = false;
    if (!clip) {
        SDL_RenderSetClipRect(impl_->renderer, nullptr);
        return;
    }
    const SDL_Rect r = Finite(*clip) ? Covering(*clip) : SDL_Rect{0, 0, 0, 0};
    // SDL reads an empty rectangle as "no clipping"; here it means nothing shows.
    impl_->hideAll = r.w <= 0 || r.h <= 0;
    if (!impl_->hideAll) {
        SDL_RenderSetClipRect(impl_->renderer, &r);
        impl_->clipped = true;
        impl_->clip = r;
    }
}

void Painter::RecreateTextures() {
    impl_->text.DropTextures();
    if (impl_->glow) SDL_DestroyTexture(impl_->glow);
    impl_->glow = nullptr;
    impl_->glowFailed = false;
    impl_->discs.Clear();
    impl_->glows.Clear();
    impl_->stretched.Clear();
    impl_->textures.ReloadAll();
}

TextCacheStats Painter::GetTextCacheStats() const { return impl_->text.Stats(); }

void Painter::SetTextCacheLimits(std::size_t maxEntries, std::size_t maxBytes) {
    impl_->text.SetLimits(maxEntries, maxBytes);
}

bool Painter::ReadPixels(std::span<std::uint8_t> rgba) {
    const int w = Width(), h = Height();
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        log::Warning("[Painter] ReadPixels needs a buffer of width * height * 4 bytes");
        return false;
    }
    if (SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
        log::Warning(std::string("[Painter] cannot read pixels: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool Painter::SavePng(const std::string& path) {
    // The screen has no transparency: saved as RGB, so rounding in the blender's alpha (a few
    // levels under opaque after translucent drawing) cannot show through in a picture viewer.
    const int w = Width(), h = Height();
    SDL_Surface* surface =
        w > 0 && h > 0 ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24) : nullptr;
    bool ok = surface != nullptr &&
              SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGB24, surface->pixels,
                                   surface->pitch) == 0 &&
              IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) log::Warning("[Painter] cannot save picture '" + path + "': " + SDL_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine
