#pragma once
// Makes sure the stage has its theme: when the persistent root holds none yet, builds the
// player's current theme from the shop catalogue under it.
#include "engine/core/Component.h"

class StageTheme : public engine::Component {
    ENGINE_COMPONENT(StageTheme)
public:
    static void DeclareFields(engine::FieldList<StageTheme>& f) {}
    void Awake() override;
};
