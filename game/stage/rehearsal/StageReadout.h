#pragma once
// A one-line readout of the run's lives, score and gems on the stage's interface, until the HUD
// of the gameplay screens takes over.
#include "frame/AMVC.h"

class StageReadout : public Ravlune::AMVC::View {
    ENGINE_COMPONENT(StageReadout)
public:
    static void DeclareFields(engine::FieldList<StageReadout>& f) {}
    void Update() override;
};
