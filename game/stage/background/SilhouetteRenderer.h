#pragma once
// A ridge of mountains (or dunes, or reef) drawn as one filled shape: a skyline across `width`
// world units whose peaks rise up to `height` above the object's origin, filled `depth` units
// down. The skyline comes from `seed`, so a theme always shows the same range.
#include <vector>

#include "engine/graphics/Renderer.h"

class SilhouetteRenderer : public engine::Renderer {
    ENGINE_COMPONENT(SilhouetteRenderer)
public:
    int seed = 1;
    float width = 12;
    float height = 2;
    float depth = 12;
    int peaks = 5;                       // main peaks across the width
    float roughness = 0.25f;             // share of the height given to small detail
    engine::Color rimColor{1, 1, 1, 0};  // a thin bright edge along the skyline when alpha > 0

    static void DeclareFields(engine::FieldList<SilhouetteRenderer>& f);
    void Draw(engine::DrawContext& ctx) override;
    // The skyline's local points, left to right.
    const std::vector<engine::Vec2>& Skyline();

private:
    void FillBelowRidge(engine::Painter& painter, const std::vector<engine::Vec2>& ridge, float bottom,
                        engine::Color fill);

    std::vector<engine::Vec2> skyline_;
    // Kept between frames so drawing allocates nothing.
    std::vector<engine::Vec2> edge_, inner_, vertices_;
    std::vector<engine::Color> colors_;
    int builtSeed_ = -1;
};
