#pragma once
// A one-line readout of the run's lives, score and gems on the stage's interface, until the HUD
// of the gameplay screens takes over.
#include "frame/AMVC.h"
#include "gameplay/GameplayApplication.h"

class StageReadout : public Ravlune::AMVC::ViewOf<GameplayApplication> {
    ENGINE_COMPONENT(StageReadout)
public:
    static void DeclareFields(engine::FieldList<StageReadout>& f) {}
    void Update() override;
};
