#pragma once
// The gameplay HUD: lives, score, the damage flash, the pause button, the endless banner, the
// song-complete line, and the screens opened on top of the run (revive, game over, credits).
// The score counts up to the model's value rather than jumping, and pulses on each point; the
// lives flash red on a hit.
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
    engine::Ref<engine::GameObject> SongComplete;  // shown when the song has been played to its end

    static void DeclareFields(engine::FieldList<GameplayView>& f);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void UpdateViewUI();
    void LoseLife();
    void OnScoreAchieved();
    void OnRevive();
    void OnGameOver();
    void OnEndlessLevelIncreasement();
    // The song was played to its end (not a death): the HUD says so before the results open.
    void OnSongCompleted();
    bool SongCompleted() const { return songCompleted_; }

    engine::UIText* ScoreText() const { return scoreTextHolder_.Get(); }

private:
    engine::Routine FirstEnable();
    engine::Routine Credits();
    void StepScore(float dt);
    void StepLifeFlash(float dt);

    engine::Ref<engine::UIText> scoreTextHolder_;
    engine::Ref<Animator> scoreAnimator_;
    engine::Ref<SwitchScene> sceneSwitcher_;
    engine::Ref<EndlessAnnoucement> endlessAnnoucement_;
    bool enabledOnce_ = false;
    bool songCompleted_ = false;

    // The score as shown while it counts up, and the look it returns to after a pulse or flash.
    int shownScore_ = 0;
    bool scoreShown_ = false;
    float scorePulse_ = 0;  // 1 right after a point, falling to 0
    float scoreFontSize_ = 0;
    float lifeFlash_ = 0;  // 1 right after a hit, falling to 0
    engine::Color lifeColor_{1, 1, 1, 1};
};
