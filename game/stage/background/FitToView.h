#pragma once
// Stretch a background shape, or a star field's box, to fill the main camera's view.
#include "engine/graphics/Renderer.h"

namespace Ostrel::Miscellaneous {

// Scales its object by (W / w x 1.8, H / h x 1.8), W x H the view and w x h its shape's size.
class BackgroundResponsive : public engine::Component {
    ENGINE_COMPONENT(BackgroundResponsive)
public:
    static constexpr float kMargin = 1.8f;
    static void DeclareFields(engine::FieldList<BackgroundResponsive>& f) {}
    void Start() override;
};

// At the end of its first frame sets the star field's box to the view's size (relative to
// `meshFilter`'s shape and its own scale) and starts it.
class ParticleFieldResponsive : public engine::Component {
    ENGINE_COMPONENT(ParticleFieldResponsive)
public:
    engine::Ref<engine::ShapeRenderer> meshFilter;
    static void DeclareFields(engine::FieldList<ParticleFieldResponsive>& f);
    void Start() override;

private:
    engine::Routine Fit();
};

// World width and height of the main camera's view; (0, 0) without a camera.
engine::Vec2 ViewSize();

}  // namespace Ostrel::Miscellaneous
