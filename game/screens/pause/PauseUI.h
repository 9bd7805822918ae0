#pragma once
// The pause screen over a stopped run (time scale 0, music paused): resume after a 3-2-1
// countdown in real time, or quit to the menu through an interstitial. The back key resumes.
// While it shows, drags do not reach the avatar, so the run goes on exactly where it stopped.
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"

class PauseUI : public engine::Component {
    ENGINE_COMPONENT(PauseUI)
public:
    static constexpr float kFadeSeconds = 0.25f;

    // Scene data.
    engine::Ref<engine::UIText> Message;     // the countdown digits
    engine::Ref<engine::GameObject> Mask;    // the dimmed backdrop (the code leaves it alone)
    engine::Ref<engine::CanvasGroup> Panel;  // title and buttons: faded out on leaving, in real time
    engine::Ref<engine::UIButton> ResumeButton;
    engine::Ref<engine::UIButton> QuitButton;

    static void DeclareFields(engine::FieldList<PauseUI>& f);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    void Unpause();
    void Quit();
    // The end of the quit: back to the menu (static, as the screen is gone by then).
    static void BackToMenu();

    enum class Phase { Shown, Resuming, Quitting };
    Phase CurrentPhase() const { return phase_; }

private:
    engine::Routine Resume();
    engine::Routine Leave();
    void Exit();
    void HoldInput();
    void ReleaseInput();

    Phase phase_ = Phase::Shown;
    engine::RoutineId resume_ = 0;
    bool enabledOnce_ = false;
    bool holdingInput_ = false;
    bool inputWasEnabled_ = false;
    float panelAlpha_ = 0;  // where the panel's fade stands, 0..1
};
