/*
 * Does the pixel work behind the painters: parses colours, blends them and saves the result.
 * Colours from Hex and Mix are laid into px_ by Over, and WritePng turns the floats into bytes
 * only at the end, so stacked layers do not gather 8-bit rounding errors.
 */
#include "Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

Rgba Hex(const char* hex) {
    unsigned long v = std::strtoul(hex + 1, nullptr, 16);
    // Nine characters are '#' and eight digits. A shorter colour is shifted up and made opaque:
    // "#f2ecff" becomes f2ecffff.
    bool withAlpha = std::char_traits<char>::length(hex) == 9;
    if (!withAlpha) v = (v << 8) | 0xff;
    return {static_cast<float>((v >> 24) & 0xff) / 255.0f, static_cast<float>((v >> 16) & 0xff) / 255.0f,
            static_cast<float>((v >> 8) & 0xff) / 255.0f, static_cast<float>(v & 0xff) / 255.0f};
}

Rgba Mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

void Canvas::Over(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (sa <= 0) return;
    Rgba& d = at(x, y);
    // Colours are stored unmultiplied, so each is weighted by its alpha and divided by the new
    // total. Half-covering white over a transparent pixel gives white at alpha 0.5, not grey.
    float oa = sa + d.a * (1 - sa);
    if (oa <= 0) return;
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
}

void Canvas::Fill(Rgba c) { std::fill(px_.begin(), px_.end(), c); }

bool Canvas::WritePng(const std::string& path) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    auto* out = static_cast<std::uint8_t*>(s->pixels);
    auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const Rgba& c = px_[static_cast<std::size_t>(y) * w_ + x];
            // Rows advance by the surface's pitch, which may exceed w_ * 4.
            std::uint8_t* p = out + y * s->pitch + x * 4;
            p[0] = byte(c.r);
            p[1] = byte(c.g);
            p[2] = byte(c.b);
            p[3] = byte(c.a);
        }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (ok)
        std::printf("wrote %s\n", path.c_str());
    else
        std::fprintf(stderr, "could not write %s: %s\n", path.c_str(), IMG_GetError());
    return ok;
}
