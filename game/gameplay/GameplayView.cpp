/*
 * Shows the run's numbers and opens the screens that follow it. The controller changes the model
 * first and then calls in here, because these methods read score and life from the model. Such a
 * call starts an effect, and Update plays it out frame by frame, standing still while time is
 * stopped. The revive, credits and results screens are scenes loaded on top of the running one.
 */
#include "gameplay/GameplayView.h"

#include <algorithm>
#include <cmath>

#include "core/GameContext.h"
#include "core/SwitchScene.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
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

// How long the score takes to catch up with a jump, the pulse of a point and the red of a hit.
constexpr float kScoreCatchUp = 0.25f;
constexpr float kScorePulseTime = 0.25f;
constexpr float kScorePulseGrowth = 0.18f;
constexpr float kLifeFlashTime = 0.6f;
const engine::Color kHurtColor{1.0f, 0.18f, 0.33f, 1.0f};
}  // namespace

void GameplayView::DeclareFields(engine::FieldList<GameplayView>& f) {
    f.Add("debugMode", &GameplayView::debugMode)
        .Add("MainUICanvas", &GameplayView::MainUICanvas)
        .Add("Life", &GameplayView::Life)
        .Add("DragToStart", &GameplayView::DragToStart)
        .Add("DamagedFlash", &GameplayView::DamagedFlash)
        .Add("PauseButton", &GameplayView::PauseButton)
        .Add("SongComplete", &GameplayView::SongComplete);
}

void GameplayView::Awake() {
    sceneSwitcher_ = GetComponent<SwitchScene>();
    if (engine::GameObject* holder = engine::World::FindWithTag("ScoreTextHolder")) {
        scoreTextHolder_ = holder->GetComponent<engine::UIText>();
        scoreAnimator_ = holder->GetComponent<Animator>();
    }
    if (auto* score = scoreTextHolder_.Get()) {
        score->text = "";
        // The font size and the life colour found in the scene are the rest values that the pulse
        // and the flash return to.
        scoreFontSize_ = score->fontSize;
    }
    if (Life) lifeColor_ = Life->color;
    if (SongComplete) SongComplete->SetActive(false);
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
        // PauseRequested is read at the moment of the press, so the controller may set it after
        // this handler is installed.
        PauseButton->onClick = [self] {
            if (self && self->PauseRequested) self->PauseRequested();
        };
        // The controller refuses to pause for a first-time player, so the button is hidden.
        if (FirstTimeProfile()) PauseButton->gameObject()->SetActive(false);
    }
    co_await engine::WaitForSeconds(1.0f);
    if (GameContext::Run().SpeedScale > 1 && endlessAnnoucement_) {
        endlessAnnoucement_->gameObject()->SetActive(true);
        auto* gm = GameContext::State();
        // A revived run gets the announcement object back but does not hear the announcement
        // again.
        if (!gm || !gm->IsRevived) endlessAnnoucement_->Announce();
    }
}

void GameplayView::Update() {
    const float dt = engine::Time::DeltaTime();
    if (dt <= 0) return;  // paused: the numbers hold still with the run
    StepScore(dt);
    StepLifeFlash(dt);
}

void GameplayView::StepScore(float dt) {
    auto* score = scoreTextHolder_.Get();
    auto* a = app();
    // Nothing is counted until OnScoreAchieved sets scoreShown_, so the text stays empty before
    // the first point.
    if (!score || !scoreShown_ || !a || !a->model) return;
    const int target = a->model->Score();
    if (shownScore_ != target) {
        // Close a fixed share of the gap each frame, at least one point, so any jump is counted
        // through within about a quarter of a second and single points show at once.
        const int gap = target - shownScore_;
        // A gap of 30 at a frame time of 0.02 gives 2.4, rounded up to 3.
        const int step = std::max(1, static_cast<int>(std::ceil(std::abs(gap) * dt / kScoreCatchUp)));
        // The step is capped at the gap, so the count cannot run past the target in either
        // direction.
        shownScore_ += gap > 0 ? std::min(step, gap) : -std::min(step, -gap);
        score->text = std::to_string(shownScore_);
    }
    if (scorePulse_ > 0) {
        scorePulse_ = std::max(0.0f, scorePulse_ - dt / kScorePulseTime);
        // Starts at 1.18 times the rest size and is back at exactly that size when the pulse
        // reaches 0.
        score->fontSize = scoreFontSize_ * (1 + kScorePulseGrowth * scorePulse_);
    }
}

void GameplayView::StepLifeFlash(float dt) {
    if (lifeFlash_ <= 0 || !Life) return;
    lifeFlash_ = std::max(0.0f, lifeFlash_ - dt / kLifeFlashTime);
    // 1 is the full hurt colour and 0 the rest colour, reached after 0.6 seconds.
    Life->color = engine::Color::Lerp(lifeColor_, kHurtColor, lifeFlash_);
}

// Sets the life count without a flash, for the start of a run.
void GameplayView::UpdateViewUI() {
    if (debugMode || !Life) return;
    if (auto* a = app(); a && a->model) Life->text = std::to_string(a->model->Life);
}

void GameplayView::LoseLife() {
    if (!debugMode && Life)
        if (auto* a = app(); a && a->model) Life->text = std::to_string(a->model->Life);
    // Debug mode holds back the number above but not the flash.
    if (Life) {
        lifeFlash_ = 1;
        Life->color = kHurtColor;
    }
    if (DamagedFlash) DamagedFlash->SetTrigger("FlashOn");
    // The stage's edge flashes answer to the tag rather than to one animator.
    for (engine::GameObject* go : engine::World::FindGameObjectsWithTag("DamageFlash"))
        if (auto* a = go->GetComponent<Animator>()) a->SetTrigger("Flash");
}

void GameplayView::OnScoreAchieved() {
    auto* score = scoreTextHolder_.Get();
    if (!score) return;
    auto* a = app();
    if (!a || !a->model) return;
    if (!scoreShown_) {
        // The first point of a run: a revived run counts up from nothing to the score it kept.
        scoreShown_ = true;
        shownScore_ = 0;
    }
    const int target = a->model->Score();
    // A difference of one is shown at once; larger ones are left for StepScore to count through.
    if (std::abs(target - shownScore_) <= 1) {
        shownScore_ = target;
        score->text = std::to_string(target);
    }
    // A point during a running pulse starts it again from full size.
    scorePulse_ = 1;
    if (scoreAnimator_) scoreAnimator_->SetTrigger("Score");
}

void GameplayView::OnSongCompleted() {
    songCompleted_ = true;
    if (SongComplete) SongComplete->SetActive(true);
    if (DragToStart) DragToStart->SetActive(false);
    // The run can no longer be paused; a button that does nothing would only mislead.
    if (PauseButton) PauseButton->gameObject()->SetActive(false);
}

void GameplayView::OnRevive() {
    if (MainUICanvas) MainUICanvas->SetEnabled(false);
    engine::SceneManager::LoadSceneAsync("Revive", engine::LoadSceneMode::Additive);
}

void GameplayView::OnGameOver() {
    if (MainUICanvas) MainUICanvas->SetEnabled(false);
    // A first-time player sees the credits first, so the results open about eight seconds later
    // than for others.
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
    // The object is active by now: endless mode runs at speeds above 1, where FirstEnable has
    // switched it on.
    if (endlessAnnoucement_) endlessAnnoucement_->Announce();
}
