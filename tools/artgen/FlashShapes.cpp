#include "FlashShapes.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Canvas.h"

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

// Each pixel is the shape's coverage from its signed distance (anti-aliased over one pixel)
// plus a soft glow that falls off outside it.
bool Write(const std::string& path, const std::function<float(float, float)>& sdf, float glow) {
    Canvas c(kSize, kSize);
    c.Fill({1, 1, 1, 0});
    for (int j = 0; j < kSize; ++j)
        for (int i = 0; i < kSize; ++i) {
            float x = static_cast<float>(i) + 0.5f - kSize / 2.0f,
                  y = static_cast<float>(j) + 0.5f - kSize / 2.0f;
            float d = sdf(x, y);
            float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            float halo = d > 0 ? 0.45f * std::exp(-d / glow) : 0.45f;
            c.at(i, j).a = std::clamp(cover + (1 - cover) * halo, 0.0f, 1.0f);
        }
    return c.WritePng(path);
}

}  // namespace

bool WriteFlashShapes(const std::string& outDir) {
    bool ok = Write(
        outDir + "/FlashStar.png", [](float x, float y) { return Star(x, y, 4, 40, 12); }, 9);
    ok = Write(
             outDir + "/FlashDiamond.png", [](float x, float y) { return Diamond(x, y, 30, 42); }, 9) &&
         ok;
    return ok;
}
