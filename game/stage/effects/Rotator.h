#pragma once
// Constant spin about the axis out of the screen, in degrees per second: Rotator for stage
// objects, UIRotator for interface elements.
#include "engine/core/Component.h"

class Rotator : public engine::Component {
    ENGINE_COMPONENT(Rotator)
public:
    float Speed = 90;
    static void DeclareFields(engine::FieldList<Rotator>& f);
    void Update() override;
};

namespace engine {
class UIRect;
}

class UIRotator : public engine::Component {
    ENGINE_COMPONENT(UIRotator)
public:
    float Speed = 90;
    engine::Ref<engine::UIRect> rect;
    static void DeclareFields(engine::FieldList<UIRotator>& f);
    void Awake() override;
    void Update() override;
};
