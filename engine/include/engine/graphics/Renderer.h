#pragma once
// World-space drawing components. The graphics system draws every enabled renderer of the loaded
// scenes through the main camera, ordered by sortingOrder, then hierarchy order.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Painter.h"

namespace engine {

class Camera;

struct DrawContext {
    Painter& painter;
    const Camera& camera;
    float alpha = 1;  // multiplied into every colour
};

class Renderer : public Component {
public:
    int sortingOrder = 0;
    Color color{1, 1, 1, 1};
    virtual void Draw(DrawContext& ctx) = 0;
    static void DeclareFields(FieldList<Renderer>& f);
};

enum class ShapeKind { Rectangle, RoundedRectangle, Circle, Ring, Diamond, Triangle, Glow };

// A solid shape sized in world units, centred on its object, rotated and scaled with it.
class ShapeRenderer : public Renderer {
    ENGINE_COMPONENT(ShapeRenderer)
public:
    ShapeKind shape = ShapeKind::Rectangle;
    Vec2 size{1, 1};
    float cornerRadius = 0.15f;      // world units, rounded rectangles
    float thickness = 0.08f;         // world units, rings and outlines
    Color outlineColor{0, 0, 0, 0};  // drawn when alpha > 0
    float glow = 0;                  // radius of a soft glow around the shape, world units
    Color glowColor{1, 1, 1, 0.35f};
    void Draw(DrawContext& ctx) override;
    static void DeclareFields(FieldList<ShapeRenderer>& f);
};

// A picture from the resources ("Textures/Logo" is resources/Textures/Logo.png).
class SpriteRenderer : public Renderer {
    ENGINE_COMPONENT(SpriteRenderer)
public:
    std::string sprite;
    Vec2 size{1, 1};
    void Draw(DrawContext& ctx) override;
    static void DeclareFields(FieldList<SpriteRenderer>& f);

private:
    TextureId texture_ = 0;
    std::string loaded_;
};

// A polyline in world units (local points, or world points when useWorldSpace). Width and
// colour can change evenly from the first point to the last, so a trail can taper and fade.
class LineRenderer : public Renderer {
    ENGINE_COMPONENT(LineRenderer)
public:
    std::vector<Vec2> points;
    float width = 0.05f;
    float endWidth = -1;             // width at the last point; negative: the same as width
    Color endColor{-1, -1, -1, -1};  // colour at the last point; negative: the same as color
    bool useWorldSpace = false;
    bool loop = false;
    void Draw(DrawContext& ctx) override;
    static void DeclareFields(FieldList<LineRenderer>& f);

private:
    // Kept between frames so drawing a trail allocates nothing once it has grown.
    std::vector<Vec2> pixels_, left_, right_, strip_;
    std::vector<Color> tint_, stripColors_;
};

// Text placed in the world (labels on the stage).
class TextMesh : public Renderer {
    ENGINE_COMPONENT(TextMesh)
public:
    std::string text;
    float size = 0.5f;  // line height, world units
    TextAlign alignment = TextAlign::Center;
    void Draw(DrawContext& ctx) override;
    static void DeclareFields(FieldList<TextMesh>& f);
};

// A vertical two-colour gradient filling the camera's view (backgrounds).
class GradientBackground : public Renderer {
    ENGINE_COMPONENT(GradientBackground)
public:
    Color top{0.1f, 0.1f, 0.3f, 1};
    Color bottom{0.02f, 0.02f, 0.08f, 1};
    void Draw(DrawContext& ctx) override;
    static void DeclareFields(FieldList<GradientBackground>& f);
};

template <>
struct EnumNames<ShapeKind> {
    static std::span<const std::pair<std::string_view, int>> Get();
};
template <>
struct EnumNames<TextAlign> {
    static std::span<const std::pair<std::string_view, int>> Get();
};

}  // namespace engine
