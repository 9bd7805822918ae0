#pragma once
// A label that shows the player's gem count, every frame.
#include "engine/core/World.h"
#include "engine/graphics/UI.h"

class GemBinding : public engine::Component {
    ENGINE_COMPONENT(GemBinding)
public:
    engine::Ref<engine::UIText> quantity;  // the label on the same object when not set

    static void DeclareFields(engine::FieldList<GemBinding>& f) { f.Add("quantity", &GemBinding::quantity); }
    void Awake() override;
    void Update() override;
};
