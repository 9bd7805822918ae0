/*
 * Draws world-space components by converting their fields and transform into pixel-space painter
 * calls. Sizes in world units are multiplied by the transform's scale where one applies and by the
 * camera's pixels per unit, and positions go through WorldToPixel, whose result has y pointing
 * down. Opacity comes from the draw context and is multiplied into the component's own colours.
 * Lines and polygons are built in reused buffers, while the background skips transform and camera
 * and covers the whole painter surface.
 */
#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Renderer.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ShapeRenderer)
ENGINE_REGISTER_COMPONENT(SpriteRenderer)
ENGINE_REGISTER_COMPONENT(LineRenderer)
ENGINE_REGISTER_COMPONENT(TextMesh)
ENGINE_REGISTER_COMPONENT(GradientBackground)

namespace {
// The integers stand for ShapeKind values, so a change to that enum has to be mirrored here. The
// array length is explicit: raising it without adding an entry would leave one with an empty name.
constexpr std::array<std::pair<std::string_view, int>, 7> kShapeNames = {{{"Rectangle", 0},
                                                                          {"RoundedRectangle", 1},
                                                                          {"Circle", 2},
                                                                          {"Ring", 3},
                                                                          {"Diamond", 4},
                                                                          {"Triangle", 5},
                                                                          {"Glow", 6}}};
constexpr std::array<std::pair<std::string_view, int>, 3> kAlignNames = {
    {{"Left", 0}, {"Center", 1}, {"Right", 2}}};

// Multiplies alpha instead of replacing it: a colour at 0.5 drawn in a context at 0.5 ends at
// 0.25.
Color Fade(Color c, float alpha) { return c.WithAlpha(c.a * alpha); }

// Corner arcs of a rounded rectangle centred at the origin, counter-clockwise.
void RoundedRectPoints(float hw, float hh, float r, std::vector<Vec2>& out) {
    // A radius beyond half the shorter side would make the arcs cross. With hw 40, hh 10 and r 25
    // it becomes 10, which rounds the short ends into half circles.
    r = std::max(0.0f, std::min({r, hw, hh}));
    out.clear();
    // Without a radius each arc would collapse into seven equal points, so four plain corners are
    // written.
    if (r <= 0.0001f) {
        out = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        return;
    }
    const int seg = 6;
    // Entry c here and entry c of `start` belong together: each arc begins at its start angle and
    // turns 90 degrees, so reordering one table alone twists the outline.
    const Vec2 centres[4] = {{hw - r, -hh + r}, {hw - r, hh - r}, {-hw + r, hh - r}, {-hw + r, -hh + r}};
    const float start[4] = {-90, 0, 90, 180};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= seg; ++i) {
            float a = (start[c] + 90.0f * i / seg) * math::Deg2Rad;
            out.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
        }
}
}  // namespace

std::span<const std::pair<std::string_view, int>> EnumNames<ShapeKind>::Get() { return kShapeNames; }
std::span<const std::pair<std::string_view, int>> EnumNames<TextAlign>::Get() { return kAlignNames; }

// The strings are the registered names, independent of the C++ members. Derived renderers take
// these two fields over through Inherit<Renderer>().
void Renderer::DeclareFields(FieldList<Renderer>& f) {
    f.Add("sortingOrder", &Renderer::sortingOrder).Add("color", &Renderer::color);
}

void ShapeRenderer::DeclareFields(FieldList<ShapeRenderer>& f) {
    f.Inherit<Renderer>()
        .Add("shape", &ShapeRenderer::shape)
        .Add("size", &ShapeRenderer::size)
        .Add("cornerRadius", &ShapeRenderer::cornerRadius)
        .Add("thickness", &ShapeRenderer::thickness)
        .Add("outlineColor", &ShapeRenderer::outlineColor)
        .Add("glow", &ShapeRenderer::glow)
        .Add("glowColor", &ShapeRenderer::glowColor);
}

// Works with half extents around the centre. Round circles leave early through FillDisc;
// circle-like kinds draw directly from the switch, and the rest fill `pts` for the shared polygon
// code at the end.
void ShapeRenderer::Draw(DrawContext& ctx) {
    const Transform& t = transform();
    Vec3 scale = t.lossyScale();
    float ppu = ctx.camera.PixelsPerUnit();
    Vec2 centre = ctx.camera.WorldToPixel(t.position().xy());
    // The absolute value keeps extents positive under a mirrored scale. Size 2 at scale 0.5 and
    // 100 pixels per unit gives hw = 50.
    float hw = std::fabs(size.x * scale.x) * 0.5f * ppu;
    float hh = std::fabs(size.y * scale.y) * 0.5f * ppu;
    // Both extents must be tiny, so a long, hair-thin shape is still drawn. The glow is skipped
    // along with the shape.
    if (hw < 0.05f && hh < 0.05f) return;
    if (shape == ShapeKind::Circle && std::fabs(hw - hh) < 0.01f) {
        // One picture per look: a field of bullets costs a blit each.
        const bool glows = glow > 0 && glowColor.a > 0;
        // Colours are passed unfaded with ctx.alpha beside them, unlike the path below, which
        // fades each colour first. A transparent outline or glow is passed as size 0.
        ctx.painter.FillDisc(centre, hw, color, outlineColor.a > 0 ? thickness * ppu : 0, outlineColor,
                             glows ? hw + glow * ppu : 0, glowColor, ctx.alpha);
        return;
    }
    float rot = -t.rotation() * math::Deg2Rad;  // pixels have y down
    float cs = std::cos(rot), sn = std::sin(rot);
    // Rotates about the origin and then moves to the centre, so the points must still be relative
    // to the shape's centre when this runs.
    auto place = [&](std::vector<Vec2>& pts) {
        for (auto& p : pts) p = {centre.x + p.x * cs - p.y * sn, centre.y + p.x * sn + p.y * cs};
    };
    Color fill = Fade(color, ctx.alpha);
    if (glow > 0 && glowColor.a > 0)
        ctx.painter.FillRadialGlow(centre, std::max(hw, hh) + glow * ppu, Fade(glowColor, ctx.alpha));
    // Kept between calls to reuse its memory. It still holds the previous shape's points, so a
    // case that breaks out to the polygon code must overwrite it.
    static thread_local std::vector<Vec2> pts;
    switch (shape) {
        case ShapeKind::Circle:
            ctx.painter.FillCircle(centre, hw, fill);
            if (outlineColor.a > 0)
                ctx.painter.StrokeCircle(centre, hw, thickness * ppu, Fade(outlineColor, ctx.alpha));
            return;
        case ShapeKind::Ring:
            ctx.painter.StrokeCircle(centre, hw, thickness * ppu, fill);
            return;
        case ShapeKind::Glow:
            ctx.painter.FillRadialGlow(centre, hw, fill);
            return;
        case ShapeKind::Diamond:
            // Negative y is up on screen, so the first point is the top tip, here and in the
            // triangle.
            pts = {{0, -hh}, {hw, 0}, {0, hh}, {-hw, 0}};
            break;
        case ShapeKind::Triangle:
            pts = {{0, -hh}, {hw, hh}, {-hw, hh}};
            break;
        case ShapeKind::Rectangle:
            RoundedRectPoints(hw, hh, 0, pts);
            break;
        case ShapeKind::RoundedRectangle:
            RoundedRectPoints(hw, hh, cornerRadius * ppu, pts);
            break;
    }
    place(pts);
    ctx.painter.FillPolygon(pts, fill);
    if (outlineColor.a > 0) {
        Color oc = Fade(outlineColor, ctx.alpha);
        // The modulo joins the last point back to the first, closing the outline.
        for (std::size_t i = 0; i < pts.size(); ++i)
            ctx.painter.DrawLine(pts[i], pts[(i + 1) % pts.size()], std::max(1.0f, thickness * ppu), oc);
    }
}

void SpriteRenderer::DeclareFields(FieldList<SpriteRenderer>& f) {
    f.Inherit<Renderer>().Add("sprite", &SpriteRenderer::sprite).Add("size", &SpriteRenderer::size);
}

void SpriteRenderer::Draw(DrawContext& ctx) {
    if (sprite.empty()) return;
    // Remembers the last name tried, even when it failed, so a missing picture is searched for
    // once and not on every draw. Assigning another name triggers a new load.
    if (loaded_ != sprite) {
        loaded_ = sprite;
        std::string path = Resources::Resolve(sprite, {".png", ".jpg"});
        texture_ = path.empty() ? 0 : ctx.painter.LoadTexture(path);
    }
    if (!texture_) return;
    const Transform& t = transform();
    Vec3 scale = t.lossyScale();
    float ppu = ctx.camera.PixelsPerUnit();
    Vec2 c = ctx.camera.WorldToPixel(t.position().xy());
    float w = size.x * scale.x * ppu, h = size.y * scale.y * ppu;
    // This angle stays in degrees; it is negated because pixel y points down.
    ctx.painter.DrawTexture(texture_, {c.x - w / 2, c.y - h / 2, w, h}, -t.rotation(),
                            Fade(color, ctx.alpha));
}

void LineRenderer::DeclareFields(FieldList<LineRenderer>& f) {
    f.Inherit<Renderer>()
        .Add("points", &LineRenderer::points)
        .Add("width", &LineRenderer::width)
        .Add("endWidth", &LineRenderer::endWidth)
        .Add("endColor", &LineRenderer::endColor)
        .Add("useWorldSpace", &LineRenderer::useWorldSpace)
        .Add("loop", &LineRenderer::loop);
}

// Projects the points, widens them into left and right edges, then fills the area between as
// triangles.
void LineRenderer::Draw(DrawContext& ctx) {
    if (points.size() < 2) return;
    const float ppu = ctx.camera.PixelsPerUnit();
    const Color head = Fade(color, ctx.alpha);
    // A negative alpha or end width means "same as the start". Zero is a real value, an invisible
    // or tapering tail.
    const Color tail = endColor.a < 0 ? head : Fade(endColor, ctx.alpha);
    const float tailWidth = endWidth < 0 ? width : endWidth;
    auto& px = pixels_;
    px.clear();
    for (Vec2 p : points) {
        Vec2 w = useWorldSpace ? p : transform().TransformPoint(Vec3(p)).xy();
        Vec2 q = ctx.camera.WorldToPixel(w);
        if (px.empty() || Vec2::Distance(px.back(), q) > 0.01f) px.push_back(q);  // no zero-length pieces
    }
    if (loop && px.size() > 2) px.push_back(px.front());
    // Points closer than 0.01 pixel were merged, so fewer than two may remain; normalOf(0, 1) and
    // the division by n - 1 below need two.
    if (px.size() < 2) return;
    // One strip of triangles along the line, joints mitred: a translucent line then has no
    // darker overlaps where its pieces meet.
    const std::size_t n = px.size();
    auto normalOf = [&](std::size_t a, std::size_t b) {
        Vec2 d = px[b] - px[a];
        float len = std::max(1e-4f, std::sqrt(d.x * d.x + d.y * d.y));
        return Vec2{-d.y / len, d.x / len};
    };
    auto &left = left_, &right = right_;
    auto& tint = tint_;
    left.resize(n);
    right.resize(n);
    tint.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 nrm;
        if (i == 0 || i == n - 1) {
            nrm = i == 0 ? normalOf(0, 1) : normalOf(n - 2, n - 1);
        } else {
            // The sum of two unit normals has length 2·cos(half the turn). A 90 degree turn gives
            // 1.414, so cosHalf is 0.707 and the joint is stretched by 1.414. When the line
            // doubles back the sum is near zero and has no usable direction, so the incoming
            // normal is taken.
            Vec2 a = normalOf(i - 1, i), b = normalOf(i, i + 1);
            Vec2 m{a.x + b.x, a.y + b.y};
            float ml = std::sqrt(m.x * m.x + m.y * m.y);
            float cosHalf = ml / 2;
            // Mitre length 1/cos(half the turn), held to twice the width at sharp turns.
            nrm = ml < 1e-3f ? a : Vec2{m.x / ml, m.y / ml} * (1.0f / std::max(0.5f, cosHalf));
        }
        // Progress goes by point index, not distance: with three points the middle one gets 0.5
        // however unevenly they are spaced.
        float t = static_cast<float>(i) / static_cast<float>(n - 1);
        // Half a pixel to each side is the minimum, so thin or distant lines stay one pixel wide.
        float half = std::max(0.5f, (width + (tailWidth - width) * t) * ppu / 2);
        left[i] = px[i] + nrm * half;
        right[i] = px[i] - nrm * half;
        tint[i] = Color::Lerp(head, tail, t);
    }
    auto& tris = strip_;
    auto& colors = stripColors_;
    tris.clear();
    colors.clear();
    // Two triangles per segment share the edge points of their neighbours, which leaves no gaps; n
    // points yield 6·(n - 1) vertices, each with its colour at the same index.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (auto [v, c] : {std::pair{left[i], tint[i]},
                            {right[i], tint[i]},
                            {right[i + 1], tint[i + 1]},
                            {left[i], tint[i]},
                            {right[i + 1], tint[i + 1]},
                            {left[i + 1], tint[i + 1]}}) {
            tris.push_back(v);
            colors.push_back(c);
        }
    }
    ctx.painter.FillTriangles(tris, colors);
}

void TextMesh::DeclareFields(FieldList<TextMesh>& f) {
    f.Inherit<Renderer>()
        .Add("text", &TextMesh::text)
        .Add("size", &TextMesh::size)
        .Add("alignment", &TextMesh::alignment);
}

void TextMesh::Draw(DrawContext& ctx) {
    if (text.empty()) return;
    float px = size * transform().lossyScale().y * ctx.camera.PixelsPerUnit();
    if (px < 2) return;
    Vec2 c = ctx.camera.WorldToPixel(transform().position().xy());
    // Lifts the text by 0.6 of its size, so 40 pixel text starts 24 pixels above the object's
    // position.
    ctx.painter.DrawText(text, {c.x, c.y - px * 0.6f}, px, Fade(color, ctx.alpha), alignment);
}

void GradientBackground::DeclareFields(FieldList<GradientBackground>& f) {
    f.Inherit<Renderer>().Add("top", &GradientBackground::top).Add("bottom", &GradientBackground::bottom);
}

// Of the inherited `color` only the alpha counts, as an overall opacity for both ends.
void GradientBackground::Draw(DrawContext& ctx) {
    ctx.painter.FillVerticalGradient(
        {0, 0, static_cast<float>(ctx.painter.Width()), static_cast<float>(ctx.painter.Height())},
        Fade(top, ctx.alpha * color.a), Fade(bottom, ctx.alpha * color.a));
}

}  // namespace engine
