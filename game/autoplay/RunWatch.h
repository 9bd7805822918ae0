#pragma once
// Notes each hit of the run (a life lost) in the run record, with the obstacle that dealt it.
#include "engine/core/Ref.h"
#include "engine/core/World.h"

class GameplayController;
class GameplayModel;

class RunWatch : public engine::Component {
    ENGINE_COMPONENT(RunWatch)
public:
    void LateUpdate() override;

private:
    engine::Ref<GameplayModel> model_;
    engine::Ref<GameplayController> controller_;
    int lives_ = -1;  // as last seen; -1 before the first look
};
