#include "gameplay/GameplayModel.h"

#include "core/GameContext.h"

ENGINE_REGISTER_COMPONENT(GameplayModel)

void GameplayModel::Awake() {
    if (auto* gm = GameContext::State()) Life = gm->Lives;
}

void GameplayModel::OnEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    auto* gm = GameContext::State();
    if (!gm) return;
    // A revived run starts with the lives and score stored at the death; a fresh run with 5 and 0.
    Life = gm->Lives;
    collectedGems_ = 0;
    score_ = gm->ScoreAchieved;
}
