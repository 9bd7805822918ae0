#pragma once
// A player who starts the run and then never moves: one touch with a one-pixel drag there and
// back (a run starts on the first drag), then the finger is lifted for good. What it meets shows
// what a level asks of a player who does nothing.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

class GameplayController;

class StillPlayer : public engine::Component {
    ENGINE_COMPONENT(StillPlayer)
public:
    void Update() override;

private:
    engine::Ref<GameplayController> controller_;
    engine::Vec2 start_;
    int step_ = 0;  // 0 up, 1 pressed, 2 dragged aside, 3 back at the start, 4 lifted for good
};
