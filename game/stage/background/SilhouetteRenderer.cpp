#include "stage/background/SilhouetteRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/graphics/Camera.h"

ENGINE_REGISTER_COMPONENT(SilhouetteRenderer)

namespace {
// A small deterministic generator, independent of the game's random source.
struct Hash {
    std::uint32_t s;
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s & 0xffffff) / static_cast<float>(0xffffff);
    }
};
}  // namespace

void SilhouetteRenderer::DeclareFields(engine::FieldList<SilhouetteRenderer>& f) {
    f.Inherit<engine::Renderer>()
        .Add("seed", &SilhouetteRenderer::seed)
        .Add("width", &SilhouetteRenderer::width)
        .Add("height", &SilhouetteRenderer::height)
        .Add("depth", &SilhouetteRenderer::depth)
        .Add("peaks", &SilhouetteRenderer::peaks)
        .Add("roughness", &SilhouetteRenderer::roughness)
        .Add("rimColor", &SilhouetteRenderer::rimColor);
}

const std::vector<engine::Vec2>& SilhouetteRenderer::Skyline() {
    if (builtSeed_ == seed && !skyline_.empty()) return skyline_;
    builtSeed_ = seed;
    Hash h{static_cast<std::uint32_t>(seed) * 2654435761u + 12345u};
    const int n = 72;
    const int p = std::max(1, peaks);
    // Peak heights and places, then a ridge that is the highest of their slopes, plus detail.
    std::vector<float> px(static_cast<std::size_t>(p)), ph(static_cast<std::size_t>(p)),
        slope(static_cast<std::size_t>(p));
    for (int i = 0; i < p; ++i) {
        px[static_cast<std::size_t>(i)] =
            -width / 2 + width * (static_cast<float>(i) + 0.2f + 0.6f * h.Next()) / static_cast<float>(p);
        ph[static_cast<std::size_t>(i)] = height * (1 - roughness) * (0.45f + 0.55f * h.Next());
        slope[static_cast<std::size_t>(i)] = 0.6f + 0.9f * h.Next();
    }
    float phase1 = h.Next() * 6.28f, phase2 = h.Next() * 6.28f;
    skyline_.clear();
    for (int k = 0; k <= n; ++k) {
        float x = -width / 2 + width * static_cast<float>(k) / static_cast<float>(n);
        float y = 0;
        for (int i = 0; i < p; ++i)
            y = std::max(y, ph[static_cast<std::size_t>(i)] - std::fabs(x - px[static_cast<std::size_t>(i)]) *
                                                                  slope[static_cast<std::size_t>(i)]);
        y += height * roughness *
             (0.5f + 0.3f * std::sin(x * 3.1f + phase1) + 0.2f * std::sin(x * 7.3f + phase2));
        skyline_.push_back({x, y});
    }
    return skyline_;
}

void SilhouetteRenderer::Draw(engine::DrawContext& ctx) {
    const auto& sky = Skyline();
    const engine::Transform& t = transform();
    engine::Vec3 o = t.position(), s = t.lossyScale();
    static thread_local std::vector<engine::Vec2> pts;
    pts.clear();
    auto px = [&](engine::Vec2 local) {
        return ctx.camera.WorldToPixel({o.x + local.x * s.x, o.y + local.y * s.y});
    };
    for (auto& p : sky) pts.push_back(px(p));
    engine::Color fill = color.WithAlpha(color.a * ctx.alpha);
    FillBelowRidge(ctx.painter, pts, px({0, -depth}).y, fill);
    if (rimColor.a > 0) {
        float thick = std::max(1.0f, 0.03f * ctx.camera.PixelsPerUnit());
        engine::Color rim = rimColor.WithAlpha(rimColor.a * ctx.alpha * color.a);
        for (std::size_t i = 1; i < sky.size(); ++i) ctx.painter.DrawLine(pts[i - 1], pts[i], thick, rim);
    }
}

void SilhouetteRenderer::FillBelowRidge(engine::Painter& painter, const std::vector<engine::Vec2>& ridge,
                                        float bottom, engine::Color fill) {
    // One column of triangles per ridge segment, down to the bottom, under a band a pixel high
    // that fades to nothing across the ridge (the painter's soft edge). Filled as one polygon the
    // range was cut into long slivers, each of which the software renderer scans over its whole
    // bounding box; the columns cover the same pixels with boxes hardly larger than themselves.
    // The sides and the bottom lie beyond the screen, so only the ridge is softened.
    const std::size_t n = ridge.size();
    if (n < 2 || fill.a <= 0) return;
    auto normal = [](engine::Vec2 a, engine::Vec2 b) {  // upwards on screen (y down)
        const engine::Vec2 d = b - a;
        const float len = d.Length();
        return len > 0 ? engine::Vec2{d.y, -d.x} * (1 / len) : engine::Vec2{0, -1};
    };
    edge_.resize(n);
    inner_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Vec2 n1 = normal(ridge[i > 0 ? i - 1 : i], ridge[i > 0 ? i : i + 1]);
        const engine::Vec2 n2 = normal(ridge[i + 1 < n ? i : i - 1], ridge[i + 1 < n ? i + 1 : i]);
        engine::Vec2 m = n1 + n2;
        const float mLen = m.Length();
        m = mLen > 1e-6f ? m * (1 / mLen) : n1;
        const float cosHalf = std::max(engine::Vec2::Dot(m, n1), 0.25f);  // a miter at most 4x the offset
        const engine::Vec2 offset = m * (0.5f / cosHalf);
        edge_[i] = ridge[i] + offset;
        inner_[i] = ridge[i] - offset;
    }
    const engine::Color clear = fill.WithAlpha(0);
    vertices_.clear();
    colors_.clear();
    auto triangle = [&](engine::Vec2 a, engine::Color ca, engine::Vec2 b, engine::Color cb, engine::Vec2 c,
                        engine::Color cc) {
        vertices_.insert(vertices_.end(), {a, b, c});
        colors_.insert(colors_.end(), {ca, cb, cc});
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const engine::Vec2 a = inner_[i], b = inner_[i + 1];
        const engine::Vec2 a0{a.x, bottom}, b0{b.x, bottom};
        triangle(a, fill, b, fill, b0, fill);
        triangle(a, fill, b0, fill, a0, fill);
        triangle(edge_[i], clear, edge_[i + 1], clear, b, fill);
        triangle(edge_[i], clear, b, fill, a, fill);
    }
    painter.FillTriangles(vertices_, colors_);
}
