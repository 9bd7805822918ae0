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
    // A revived run starts with the lives, score and gems stored at the death; a fresh run with 5,
    // 0 and 0. (The gems too: they reach the balance only at the results, and a revive must not
    // take away what the player picked up before it.)
    Life = gm->Lives;
    collectedGems_ = gm->GemsAchieved;
    score_ = gm->ScoreAchieved;
}
