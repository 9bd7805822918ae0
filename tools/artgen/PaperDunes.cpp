#include "PaperDunes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "Canvas.h"
#include "Celestial.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kPixelsPerUnit = 96;  // the stage's scale at 540 x 960
constexpr float kLayerWidth = 16;   // world units, wide enough for the parallax

// One time of day. color1/color2 are also the theme's palette colours (resources/Themes/
// tm04-paperdunes.json): the sky is tinted color2, the horizon glow color1.
struct TimeOfDay {
    const char* color1;
    const char* color2;
    const char* far;
    const char* mid;
    const char* near;
    const char* rim;
    CelestialBody light;  // the sun or the moon
};

constexpr std::array<TimeOfDay, 4> kTimes = {{
    {"#b5432f",
     "#1c0b30",
     "#8a3346",
     "#56203f",
     "#2a1030",
     "#ffb27a",
     {"#f0a85e", BodyKind::BandedSun, 0.5f, 0.6f, 0.2f}},
    {"#b03c78",
     "#150a2c",
     "#74306e",
     "#451d52",
     "#211033",
     "#ffc2dc",
     {"#ffd3e6", BodyKind::BandedSun, 0.5f, 0.70f, 0.18f}},
    {"#233487",
     "#05071a",
     "#23306e",
     "#161d4b",
     "#0b0e28",
     "#a8b8ff",
     {"#e6eeff", BodyKind::Crescent, 0.55f, 0.40f, 0.13f}},
    {"#17706f",
     "#041319",
     "#16585c",
     "#0d3941",
     "#061f28",
     "#9ff0dc",
     {"#c6fff0", BodyKind::BandedSun, 0.45f, 0.55f, 0.15f}},
}};

struct Layer {
    const char* name;
    float height;      // world units
    float ridge;       // the ridge's mean depth from the top, fraction of the height
    float amplitude;   // fraction of the height
    float wavelength;  // world units between crests
    float phase;
    float shade;  // how much darker the layer gets towards its bottom
};

constexpr std::array<Layer, 3> kLayers = {{
    {"Far", 4.0f, 0.36f, 0.16f, 5.5f, 0.4f, 0.25f},
    {"Mid", 3.4f, 0.32f, 0.18f, 4.2f, 2.1f, 0.30f},
    {"Near", 2.4f, 0.30f, 0.20f, 3.3f, 4.0f, 0.35f},
}};

// Depth of the ridge below the picture's top, in pixels: crests sharpened like wind-blown dunes.
float Ridge(const Layer& l, float x, int h) {
    float u = 2 * kPi * (x / kPixelsPerUnit) / l.wavelength + l.phase;
    float s = 0.6f * std::sin(u) + 0.25f * std::sin(2.3f * u + 1.0f) + 0.15f * std::sin(4.1f * u + 2.0f);
    float crest = 1 - std::pow(1 - (s + 1) / 2, 1.7f);  // 0 trough .. 1 crest, pointed at the top
    return static_cast<float>(h) * (l.ridge + l.amplitude * (0.5f - crest));
}

bool WriteLayer(const std::string& path, const Layer& l, const TimeOfDay& t) {
    const int w = static_cast<int>(kLayerWidth * kPixelsPerUnit),
              h = static_cast<int>(l.height * kPixelsPerUnit);
    const Rgba body = Hex(std::string_view(l.name) == "Far"   ? t.far
                          : std::string_view(l.name) == "Mid" ? t.mid
                                                              : t.near);
    const Rgba rim = Hex(t.rim), shadow = Hex("#05020c");
    Canvas c(w, h);
    c.Fill({body.r, body.g, body.b, 0});
    for (int x = 0; x < w; ++x) {
        const float ridge = Ridge(l, static_cast<float>(x) + 0.5f, h);
        for (int y = 0; y < h; ++y) {
            const float d = static_cast<float>(y) + 0.5f - ridge;  // > 0 inside the paper
            if (d < 0) {
                // The cut paper's shadow on whatever lies behind it.
                c.Over(x, y, shadow, 0.42f * std::exp(d / 9.0f));
                continue;
            }
            float depth = d / static_cast<float>(h);
            Rgba fill = Mix(body, shadow, l.shade * std::min(1.0f, depth * 1.6f));
            // Contour lines of wind ripples follow the ridge at fixed depths.
            for (float line : {0.16f, 0.30f, 0.47f}) {
                float off =
                    std::fabs(d - line * static_cast<float>(h) * (0.8f + 0.2f * std::sin(x * 0.004f)));
                if (off < 1.2f) fill = Mix(fill, rim, 0.10f * (1.2f - off));
            }
            // Light catches the paper's edge.
            if (d < 4) fill = Mix(fill, rim, 0.55f * (1 - d / 4));
            c.Over(x, y, fill, std::clamp(d + 0.5f, 0.0f, 1.0f));
        }
    }
    return c.WritePng(path);
}

bool WriteSky(const std::string& dir) {
    Canvas sky(8, 8);
    sky.Fill({1, 1, 1, 1});
    // The horizon glow: clear at the top, easing to full towards the bottom.
    Canvas horizon(8, 256);
    horizon.Fill({1, 1, 1, 0});
    for (int y = 0; y < 256; ++y) {
        float t = std::clamp((static_cast<float>(y) + 0.5f) / 256.0f / 0.85f, 0.0f, 1.0f);
        float a = t * t * (3 - 2 * t);
        for (int x = 0; x < 8; ++x) horizon.at(x, y).a = a;
    }
    return sky.WritePng(dir + "/Sky.png") && horizon.WritePng(dir + "/Horizon.png");
}

}  // namespace

bool WritePaperDunes(const std::string& outDir) {
    const std::string dir = outDir + "/PaperDunes";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = WriteSky(dir);
    for (std::size_t i = 0; i < kTimes.size(); ++i) {
        ok = WriteCelestial(dir + "/Light" + std::to_string(i) + ".png", kTimes[i].light) && ok;
        for (const Layer& l : kLayers)
            ok = WriteLayer(dir + "/" + l.name + std::to_string(i) + ".png", l, kTimes[i]) && ok;
    }
    return ok;
}
