#include "SkyAndSea.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <vector>

#include "Canvas.h"

namespace {

constexpr float kPi = 3.14159265f;

// A small deterministic generator, so the pictures are the same on every machine.
struct Lcg {
    std::uint32_t s;
    float Next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// Signed distance field of a union of shapes: each cell keeps its nearest edge (negative inside).
class Field {
public:
    Field(int w, int h)
        : w_(w), h_(h), d_(static_cast<std::size_t>(w) * h, std::numeric_limits<float>::max()) {}
    float at(int x, int y) const { return d_[static_cast<std::size_t>(y) * w_ + x]; }
    // A capsule from a to b, radius ra at a narrowing to rb at b.
    void Capsule(float ax, float ay, float bx, float by, float ra, float rb) {
        const float r = std::max(ra, rb) + 3;
        const int x0 = std::max(0, static_cast<int>(std::min(ax, bx) - r)),
                  x1 = std::min(w_ - 1, static_cast<int>(std::max(ax, bx) + r));
        const int y0 = std::max(0, static_cast<int>(std::min(ay, by) - r)),
                  y1 = std::min(h_ - 1, static_cast<int>(std::max(ay, by) + r));
        const float dx = bx - ax, dy = by - ay, len2 = std::max(1e-4f, dx * dx + dy * dy);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float px = static_cast<float>(x) + 0.5f - ax, py = static_cast<float>(y) + 0.5f - ay;
                float t = std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f);
                float d = std::hypot(px - dx * t, py - dy * t) - (ra + (rb - ra) * t);
                float& cell = d_[static_cast<std::size_t>(y) * w_ + x];
                cell = std::min(cell, d);
            }
    }
    // Everything below the curve `top(x)` (pixels from the top).
    template <class F>
    void Below(F top) {
        for (int x = 0; x < w_; ++x) {
            float t = top(static_cast<float>(x) + 0.5f);
            for (int y = 0; y < h_; ++y) {
                float& cell = d_[static_cast<std::size_t>(y) * w_ + x];
                cell = std::min(cell, t - (static_cast<float>(y) + 0.5f));
            }
        }
    }

private:
    int w_, h_;
    std::vector<float> d_;
};

// Branching coral: each branch splits in two, thinner, until it ends in a rounded tip.
void Branch(Field& f, Lcg& rng, float x, float y, float angle, float length, float radius, int depth) {
    float ex = x + std::cos(angle) * length, ey = y - std::sin(angle) * length;
    f.Capsule(x, y, ex, ey, radius, radius * 0.78f);
    if (depth == 0) return;
    float spread = rng.Range(0.45f, 0.75f);
    Branch(f, rng, ex, ey, angle + spread, length * rng.Range(0.7f, 0.85f), radius * 0.8f, depth - 1);
    Branch(f, rng, ex, ey, angle - spread, length * rng.Range(0.7f, 0.85f), radius * 0.8f, depth - 1);
}

// A sea fan: many thin ribs from one foot, fanned upwards.
void Fan(Field& f, Lcg& rng, float x, float y, float size) {
    for (int i = 0; i < 15; ++i) {
        float a = kPi / 2 + (static_cast<float>(i) - 7) * 0.1f + rng.Range(-0.03f, 0.03f);
        float l = size * rng.Range(0.8f, 1.0f);
        f.Capsule(x, y, x + std::cos(a) * l, y - std::sin(a) * l, 5.0f, 3.0f);
    }
    // Cross ribs make the fan a lattice.
    for (float r : {0.45f, 0.7f, 0.9f}) {
        float a0 = kPi / 2 - 0.7f, a1 = kPi / 2 + 0.7f;
        f.Capsule(x + std::cos(a0) * size * r, y - std::sin(a0) * size * r, x + std::cos(a1) * size * r,
                  y - std::sin(a1) * size * r, 2.0f, 2.0f);
    }
}

// Kelp: a tall strand that sways, with a few leaves.
void Kelp(Field& f, Lcg& rng, float x, float y, float height) {
    float px = x, py = y, phase = rng.Range(0, 2 * kPi);
    for (int i = 1; i <= 24; ++i) {
        float t = static_cast<float>(i) / 24;
        float nx = x + std::sin(t * 5 + phase) * 9 * t, ny = y - height * t;
        f.Capsule(px, py, nx, ny, 5.0f - t * 2.0f, 5.0f - t * 2.0f);
        if (i % 4 == 0) f.Capsule(nx, ny, nx + (i % 8 == 0 ? 22.0f : -22.0f), ny - 12, 5.0f, 2.0f);
        px = nx;
        py = ny;
    }
}

}  // namespace

bool WriteReef(const std::string& outDir) {
    const int w = 1536, h = 288;  // 16 x 3 world units at the stage's scale
    Field f(w, h);
    Lcg rng{20261222u};
    auto seabed = [&](float x) {
        return h * 0.78f + 10 * std::sin(x * 0.006f + 1.3f) + 6 * std::sin(x * 0.017f + 0.4f);
    };
    f.Below(seabed);
    for (float x = 20; x < w - 20; x += rng.Range(45, 100)) {
        float kind = rng.Next(), y = seabed(x) + 6;
        if (rng.Next() < 0.5f) {  // rounded stones and brain corals crowd the feet
            float r = rng.Range(12, 24), dx = rng.Range(-30, 30);
            f.Capsule(x + dx - r * 0.6f, y - r * 0.3f, x + dx + r * 0.6f, y - r * 0.3f, r, r);
        }
        if (kind < 0.45f)
            Branch(f, rng, x, y, kPi / 2 + rng.Range(-0.2f, 0.2f), rng.Range(26, 38), rng.Range(9, 12), 4);
        else if (kind < 0.7f)
            Fan(f, rng, x, y, rng.Range(70, 110));
        else if (kind < 0.88f)
            Kelp(f, rng, x, y, rng.Range(120, 190));
        else
            f.Capsule(x - 18, y - 6, x + 18, y - 6, 20, 20);  // a round brain coral
    }
    Canvas c(w, h);
    c.Fill({1, 1, 1, 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float d = f.at(x, y);
            float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover <= 0) continue;
            // White at the edge, darker inside: the palette colour then lights the outlines.
            float body = 0.5f + 0.5f * std::clamp(1 + d / 3.0f, 0.0f, 1.0f);
            c.at(x, y) = {body, body, body, cover};
        }
    std::error_code ec;
    std::filesystem::create_directories(outDir + "/Reef", ec);
    return c.WritePng(outDir + "/Reef/Coral.png");
}

bool WriteAurora(const std::string& outDir) {
    const int w = 1024, h = 512;  // 8 x 4 world units at 128 pixels a unit
    const Rgba low = Hex("#5dffb0"), high = Hex("#b07aff");
    Canvas c(w, h);
    c.Fill({low.r, low.g, low.b, 0});
    struct Curtain {
        float base, amplitude, wave, phase, height, strength;
    };
    const Curtain curtains[] = {
        {0.70f, 0.10f, 1.3f, 0.3f, 0.45f, 0.55f},
        {0.58f, 0.14f, 0.9f, 2.0f, 0.40f, 0.40f},
        {0.78f, 0.07f, 2.1f, 4.1f, 0.30f, 0.30f},
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / w, v = (static_cast<float>(y) + 0.5f) / h;
            float edge = std::clamp(std::min(u, 1 - u) / 0.18f, 0.0f, 1.0f);
            for (const Curtain& k : curtains) {
                float bottom = k.base + k.amplitude * std::sin(2 * kPi * k.wave * u + k.phase);
                float above = (bottom - v) / k.height;  // 0 at the curtain's lower edge, 1 at its top
                if (above < -0.04f || above > 1) continue;
                float rise = above < 0 ? 1 + above / 0.04f : 1.0f;       // a sharp lower edge
                float fade = std::pow(1 - std::max(0.0f, above), 1.8f);  // fading upwards
                float rays = 0.65f + 0.35f * std::sin(u * 160 + std::sin(u * 23) * 3) * std::sin(u * 71 + 1);
                float a = k.strength * rise * fade * rays * edge * edge;
                c.Over(x, y, Mix(low, high, std::clamp(above * 1.2f, 0.0f, 1.0f)), a);
            }
        }
    std::error_code ec;
    std::filesystem::create_directories(outDir + "/Aurora", ec);
    return c.WritePng(outDir + "/Aurora/Curtains.png");
}
