#pragma once
// A sprite that shows the game's current flash shape, kept upright whatever its parent's heading.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SpriteRenderer;
}

class BulletFlashShape : public engine::Component {
    ENGINE_COMPONENT(BulletFlashShape)
public:
    static void DeclareFields(engine::FieldList<BulletFlashShape>&) {}
    void Awake() override;
    void Start() override;

private:
    engine::Ref<engine::SpriteRenderer> sprite_;
};
