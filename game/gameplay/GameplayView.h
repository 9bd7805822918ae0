#pragma once
// The gameplay HUD.
#include "frame/AMVC.h"
#include "gameplay/GameplayApplication.h"

class GameplayView : public Ravlune::AMVC::ViewOf<GameplayApplication> {
    ENGINE_COMPONENT(GameplayView)
};
