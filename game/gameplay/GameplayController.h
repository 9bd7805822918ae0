#pragma once
// The run's flow: start, progress, damage, revive, game over.
#include "frame/AMVC.h"
#include "gameplay/GameplayApplication.h"

class GameplayController : public Ravlune::AMVC::ControllerOf<GameplayApplication> {
    ENGINE_COMPONENT(GameplayController)
public:
    // 1 for a normal run; 1.25 and up by 0.15 (at most 2.6) in endless mode.
    static inline float SpeedScale = 1;
};
