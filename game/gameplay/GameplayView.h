#pragma once
// The gameplay HUD: lives, score, the damage flash, the pause button, the endless banner, and the
// screens opened on top of the run (revive, game over, credits).
#include <functional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/graphics/UI.h"
#include "frame/AMVC.h"
#include "gameplay/GameplayApplication.h"

class Animator;
class SwitchScene;
class EndlessAnnoucement;

class GameplayView : public Ravlune::AMVC::ViewOf<GameplayApplication> {
    ENGINE_COMPONENT(GameplayView)
public:
    // The pause button's wish; the controller answers it (the view knows no controller).
    std::function<void()> PauseRequested;

    bool debugMode = false;
    engine::Ref<engine::Canvas> MainUICanvas;
    engine::Ref<engine::UIText> Life;
    engine::Ref<engine::GameObject> DragToStart;
    engine::Ref<Animator> DamagedFlash;
    engine::Ref<engine::UIButton> PauseButton;

    static void DeclareFields(engine::FieldList<GameplayView>& f);

    void Awake() override;
    void OnEnable() override;

    void UpdateViewUI();
    void LoseLife();
    void OnScoreAchieved();
    void OnRevive();
    void OnGameOver();
    void OnEndlessLevelIncreasement();

    engine::UIText* ScoreText() const { return scoreTextHolder_.Get(); }

private:
    engine::Routine FirstEnable();
    engine::Routine Credits();

    engine::Ref<engine::UIText> scoreTextHolder_;
    engine::Ref<Animator> scoreAnimator_;
    engine::Ref<SwitchScene> sceneSwitcher_;
    engine::Ref<EndlessAnnoucement> endlessAnnoucement_;
    bool enabledOnce_ = false;
};
