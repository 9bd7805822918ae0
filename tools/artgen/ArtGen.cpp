// artgen: draws the stage's flash shapes (the pictures bullets and warnings show) into
// resources/Textures as 128 x 128 white-on-transparent PNGs, tinted by the renderer when drawn.
// Each pixel is the shape's coverage from its signed distance (anti-aliased over one pixel)
// plus a soft glow that falls off outside it.
//
//     artgen --out resources/Textures
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr int kSize = 128;
constexpr float kPi = 3.14159265f;

// Signed distance (pixels, negative inside) to a regular star of `points` tips.
float Star(float x, float y, int points, float outer, float inner) {
    float a = std::atan2(y, x), r = std::sqrt(x * x + y * y);
    float seg = 2 * kPi / static_cast<float>(points);
    float t = std::fmod(a + kPi * 2 + seg / 2, seg) - seg / 2;  // angle within one tip, -seg/2..seg/2
    float u = std::fabs(t) / (seg / 2);                         // 0 at a tip, 1 between tips
    float edge = outer + (inner - outer) * u;
    return r - edge;
}

float Diamond(float x, float y, float rx, float ry) {
    float d = std::fabs(x) / rx + std::fabs(y) / ry;
    return (d - 1) * std::min(rx, ry) * 0.7f;
}

bool Write(const std::string& path, const std::function<float(float, float)>& sdf, float glow) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    auto* px = static_cast<std::uint8_t*>(s->pixels);
    for (int j = 0; j < kSize; ++j)
        for (int i = 0; i < kSize; ++i) {
            float x = static_cast<float>(i) + 0.5f - kSize / 2.0f,
                  y = static_cast<float>(j) + 0.5f - kSize / 2.0f;
            float d = sdf(x, y);
            float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            float halo = d > 0 ? 0.45f * std::exp(-d / glow) : 0.45f;
            float a = std::clamp(cover + (1 - cover) * halo, 0.0f, 1.0f);
            std::uint8_t* p = px + j * s->pitch + i * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (ok)
        std::printf("wrote %s\n", path.c_str());
    else
        std::fprintf(stderr, "could not write %s: %s\n", path.c_str(), IMG_GetError());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = "resources/Textures";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--out") out = argv[i + 1];
    bool ok = Write(
        out + "/FlashStar.png", [](float x, float y) { return Star(x, y, 4, 40, 12); }, 9);
    ok = Write(
             out + "/FlashDiamond.png", [](float x, float y) { return Diamond(x, y, 30, 42); }, 9) &&
         ok;
    return ok ? 0 : 1;
}
