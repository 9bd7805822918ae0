#include "gameplay/GameplayView.h"

#include "core/GameContext.h"
#include "core/SwitchScene.h"
#include "engine/core/Scene.h"
#include "gameplay/GameplayModel.h"
#include "gameplay/HudMessages.h"
#include "meta/components/ProfileComponent.h"
#include "stage/anim/Animator.h"

ENGINE_REGISTER_COMPONENT(GameplayView)

namespace {
bool FirstTimeProfile() {
    auto* p = Ravlune::Components::Profile::Current();
    return p && p->IsFirstTime;
}
}  // namespace

void GameplayView::DeclareFields(engine::FieldList<GameplayView>& f) {
    f.Add("debugMode", &GameplayView::debugMode)
        .Add("MainUICanvas", &GameplayView::MainUICanvas)
        .Add("Life", &GameplayView::Life)
        .Add("DragToStart", &GameplayView::DragToStart)
        .Add("DamagedFlash", &GameplayView::DamagedFlash)
        .Add("PauseButton", &GameplayView::PauseButton);
}

void GameplayView::Awake() {
    sceneSwitcher_ = GetComponent<SwitchScene>();
    if (engine::GameObject* holder = engine::World::FindWithTag("ScoreTextHolder")) {
        scoreTextHolder_ = holder->GetComponent<engine::UIText>();
        scoreAnimator_ = holder->GetComponent<Animator>();
    }
    if (scoreTextHolder_) scoreTextHolder_->text = "";
    endlessAnnoucement_ = engine::World::FindObjectOfType<EndlessAnnoucement>(true);
    if (endlessAnnoucement_) endlessAnnoucement_->gameObject()->SetActive(false);
}

void GameplayView::OnEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    StartCoroutine(FirstEnable());
}

engine::Routine GameplayView::FirstEnable() {
    if (PauseButton) {
        auto self = engine::Ref<GameplayView>(this);
        PauseButton->onClick = [self] {
            if (self && self->PauseRequested) self->PauseRequested();
        };
        if (FirstTimeProfile()) PauseButton->gameObject()->SetActive(false);
    }
    co_await engine::WaitForSeconds(1.0f);
    if (GameContext::Run().SpeedScale > 1 && endlessAnnoucement_) {
        endlessAnnoucement_->gameObject()->SetActive(true);
        auto* gm = GameContext::State();
        if (!gm || !gm->IsRevived) endlessAnnoucement_->Announce();
    }
}

void GameplayView::UpdateViewUI() {
    if (debugMode || !Life) return;
    if (auto* a = app(); a && a->model) Life->text = std::to_string(a->model->Life);
}

void GameplayView::LoseLife() {
    if (!debugMode && Life)
        if (auto* a = app(); a && a->model) Life->text = std::to_string(a->model->Life);
    if (DamagedFlash) DamagedFlash->SetTrigger("FlashOn");
    // The stage's edge flashes answer to the tag rather than to one animator.
    for (engine::GameObject* go : engine::World::FindGameObjectsWithTag("DamageFlash"))
        if (auto* a = go->GetComponent<Animator>()) a->SetTrigger("Flash");
}

void GameplayView::OnScoreAchieved() {
    if (!scoreTextHolder_) return;
    if (auto* a = app(); a && a->model) scoreTextHolder_->text = std::to_string(a->model->Score());
    if (scoreAnimator_) scoreAnimator_->SetTrigger("Score");
}

void GameplayView::OnRevive() {
    if (MainUICanvas) MainUICanvas->SetEnabled(false);
    engine::SceneManager::LoadSceneAsync("Revive", engine::LoadSceneMode::Additive);
}

void GameplayView::OnGameOver() {
    if (MainUICanvas) MainUICanvas->SetEnabled(false);
    if (!FirstTimeProfile()) {
        engine::SceneManager::LoadSceneAsync("GameOver", engine::LoadSceneMode::Additive);
        return;
    }
    StartCoroutine(Credits());
}

engine::Routine GameplayView::Credits() {
    co_await engine::WaitForSeconds(1.0f);
    engine::SceneManager::LoadSceneAsync("Credits", engine::LoadSceneMode::Additive);
    co_await engine::WaitForSeconds(7.0f);
    engine::SceneManager::LoadSceneAsync("GameOver", engine::LoadSceneMode::Additive);
}

void GameplayView::OnEndlessLevelIncreasement() {
    if (endlessAnnoucement_) endlessAnnoucement_->Announce();
}
