#pragma once
// Pulses its object's animator ("Beat") once, or every Delta seconds for as long as it lives.
#include "engine/core/Component.h"

class BeatScaleAnim : public engine::Component {
    ENGINE_COMPONENT(BeatScaleAnim)
public:
    float Delta = 0.5f;
    bool BeatOnStart = false;  // scene switch for the looping pulse, standing in for a scene event

    static void DeclareFields(engine::FieldList<BeatScaleAnim>& f);
    void Start() override;
    void Beat(bool loop);

private:
    engine::Routine Loop();
};
