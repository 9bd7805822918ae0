#include "gameplay/GameplayModel.h"

#include "core/GameManager.h"
#include "core/Persistent.h"

ENGINE_REGISTER_COMPONENT(GameplayModel)

void GameplayModel::Awake() {
    if (auto* gm = Persistent::Game()) Life = gm->Lives;
}

void GameplayModel::OnEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    auto* gm = Persistent::Game();
    if (!gm) return;
    // A revived run starts with the lives and score stored at the death; a fresh run with 5 and 0.
    Life = gm->Lives;
    collectedGems_ = 0;
    score_ = gm->ScoreAchieved;
}
