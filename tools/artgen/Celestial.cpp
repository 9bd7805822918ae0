#include "Celestial.h"

#include <algorithm>
#include <cmath>

#include "Canvas.h"

bool WriteCelestial(const std::string& path, const CelestialBody& b, int size) {
    const int s = size;
    const Rgba light = Hex(b.colour);
    const Rgba sea = Mix(light, Hex("#6a6f9a"), 0.35f);
    Canvas c(s, s);
    c.Fill({light.r, light.g, light.b, 0});
    const float cx = b.x * s, cy = b.y * s, r = b.radius * s;
    // Seas of a full moon: (x, y, radius) as fractions of the moon's radius.
    constexpr float kSeas[][3] = {
        {-0.30f, -0.25f, 0.32f}, {0.25f, -0.05f, 0.26f}, {-0.05f, 0.35f, 0.22f}, {0.40f, 0.40f, 0.12f}};
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            float d = std::hypot(px - cx, py - cy) - r;
            // The halo eases out to nothing on a circle inside the picture: a cut at the picture's
            // edge, or a fade towards it, leaves a faint box once the blender rounds it.
            const float reach = 0.5f * s, dist = std::hypot(px - cx, py - cy);
            float fade = std::clamp((reach - dist) / (reach - r * 1.2f), 0.0f, 1.0f);
            fade = fade * fade * (3 - 2 * fade);
            c.Over(x, y, light, 0.35f * std::exp(-std::max(0.0f, d) / (r * 0.55f)) * fade);
            float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (b.kind == BodyKind::Crescent) {
                float bite = std::hypot(px - (cx + r * 0.45f), py - (cy - r * 0.2f)) - r * 0.85f;
                cover *= std::clamp(bite + 0.5f, 0.0f, 1.0f);
            } else if (b.kind == BodyKind::BandedSun) {
                float band = std::fmod((py - cy) / (r * 0.28f) + 10.0f, 1.0f);
                if (py > cy + r * 0.1f && band < 0.22f) cover *= 0.15f;
            }
            c.Over(x, y, light, cover);
            if (b.kind == BodyKind::FullMoon && cover > 0)
                for (const auto& m : kSeas) {
                    float dm = std::hypot(px - (cx + m[0] * r), py - (cy + m[1] * r)) - m[2] * r;
                    c.Over(x, y, sea, cover * 0.55f * std::clamp(-dm / (m[2] * r * 0.6f), 0.0f, 1.0f));
                }
        }
    return c.WritePng(path);
}
