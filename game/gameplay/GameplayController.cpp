#include "gameplay/GameplayController.h"

#include "core/GameManager.h"
#include "core/Persistent.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/World.h"
#include "gameplay/GameplayModel.h"
#include "stage/anim/Animator.h"
#include "stage/player/InputHandler.h"
#include "stage/player/PlayerCollisionHandle.h"
#include "stage/player/PlayerControl.h"
#include "stage/spawn/SpawnerController.h"

void GameplayController::DeclareFields(engine::FieldList<GameplayController>& f) {
    f.Add("Player", &GameplayController::Player)
        .Add("SpawnerController", &GameplayController::SpawnerController)
        .Add("BeatDuration", &GameplayController::BeatDuration)
        .Add("BeatPosition", &GameplayController::BeatPosition);
}

void GameplayController::Start() {
    IsGameStarted = false;
    IsGameOver = false;
    if (!Player) Player = engine::World::FindObjectOfType<Ravlune::Player::PrimaryControl>();
    if (!SpawnerController) SpawnerController = engine::World::FindObjectOfType<::SpawnerController>();
    if (auto* input = Persistent::Input()) input->ProtectInput();
    if (auto* p = Player.Get())
        if (auto* h = p->GetComponent<PlayerCollisionHandle>()) h->SetInvincible(true);
}

void GameplayController::StartGame() {
    IsGameStarted = true;
    IsGameOver = false;
}

void GameplayController::OnDamaged(bool isMirror) {
    if (IsGameOver) return;
    if (auto* p = Player.Get())
        if (auto* h = p->GetComponent<PlayerCollisionHandle>()) h->SetInvincible(true);
    GameManager* gm = Persistent::Game();
    if (gm && gm->VibrationOn) engine::Platform::Vibrate();
    auto* application = app();
    GameplayModel* model = application ? application->model.Get() : nullptr;
    if (!model || isMirror || (gm && gm->GodMode)) return;
    model->Life -= 1;
    // The HUD's life display does not exist yet; the edge flash shows the hit meanwhile.
    for (engine::GameObject* go : engine::World::FindGameObjectsWithTag("DamageFlash"))
        if (auto* a = go->GetComponent<Animator>()) a->SetTrigger("Flash");
    if (model->Life > 0) return;
    model->Life = 0;
    IsGameOver = true;
    engine::log::Info("Game over: no lives left");
}

void GameplayController::OnScoreAchieved(int score) {
    auto* application = app();
    if (auto* model = application ? application->model.Get() : nullptr) model->SetScore(model->Score() + score);
}

void GameplayController::OnControlSplit() { engine::log::Info("Split"); }

engine::Vec2 GameplayController::BeatLinePoint() const {
    if (auto* go = BeatPosition.Get()) return go->transform.position().xy();
    if (auto* go = engine::World::FindWithTag("BeatRay")) return go->transform.position().xy();
    return {0, -4.5f};
}
