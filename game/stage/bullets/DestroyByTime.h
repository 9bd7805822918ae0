#pragma once
// Removes its object Delay / speed scale seconds after it starts, and plays the object's animator
// at the speed scale so its clip fits the shortened life.
#include "engine/core/Component.h"

class DestroyByTime : public engine::Component {
    ENGINE_COMPONENT(DestroyByTime)
public:
    float Delay = 1;  // seconds at speed scale 1

    static void DeclareFields(engine::FieldList<DestroyByTime>& f);
    void Start() override;
};
