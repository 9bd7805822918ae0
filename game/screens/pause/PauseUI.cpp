/*
 * A three-phase state machine drives the pause dialog: Shown is the only phase that accepts a
 * button or the back key, and it moves on to Resuming or Quitting, each carried by a coroutine.
 * Opening takes input away from the run, and the end of the countdown gives it back just before
 * time starts again. The panel fade follows phase_ by itself, so changing the phase is enough to
 * show or hide the panel. The one way back is from Resuming to Shown, when the app goes to the
 * background.
 */
#include "screens/pause/PauseUI.h"

#include <algorithm>

#include "audio/AudioController.h"
#include "audio/MusicController.h"
#include "audio/SfxController.h"
#include "core/GameContext.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "gameplay/GameplayController.h"
#include "services/ads/AdManager.h"
#include "services/analytics/SongContext.h"
#include "stage/anim/Animator.h"
#include "stage/player/InputHandler.h"

ENGINE_REGISTER_COMPONENT(PauseUI)

using Talmer::Services::AdManager;

namespace {

void PlaySfx(const char* id) {
    if (SfxController* sfx = AudioController::CurrentSfx()) sfx->Play(id);
}

Ravlune::System::InputHandler* RunInput() { return GameContext::Get<Ravlune::System::InputHandler>(); }

}  // namespace

void PauseUI::DeclareFields(engine::FieldList<PauseUI>& f) {
    f.Add("Message", &PauseUI::Message)
        .Add("Mask", &PauseUI::Mask)
        .Add("Panel", &PauseUI::Panel)
        .Add("ResumeButton", &PauseUI::ResumeButton)
        .Add("QuitButton", &PauseUI::QuitButton);
}

void PauseUI::Awake() {
    // The click handlers hold a Ref and test it on each click, so a click that comes after this
    // component has gone does nothing.
    engine::Ref<PauseUI> self(this);
    if (ResumeButton)
        ResumeButton->onClick = [self] {
            if (self) self->Unpause();
        };
    if (QuitButton)
        QuitButton->onClick = [self] {
            if (self) self->Quit();
        };
}

void PauseUI::OnEnable() {
    // Only the first enable opens the dialog; a later one must not blank the panel or clear the
    // message during a countdown.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    PlaySfx("fx-dialog-open");
    if (Message) Message->text.clear();
    panelAlpha_ = 0;
    if (Panel) Panel->alpha = 0;
    HoldInput();
}

// The game is stopped while this screen shows, so everything here runs on real time.
void PauseUI::Update() {
    const float dt = engine::Time::UnscaledDeltaTime();
    const float target = phase_ == Phase::Shown ? 1.0f : 0.0f;
    const float step = dt / kFadeSeconds;
    // Moves by a fixed rate and stops at the target: with a 0.25 s fade, a frame of 0.05 s changes
    // alpha by 0.2, so a full fade takes five such frames.
    panelAlpha_ =
        panelAlpha_ < target ? std::min(target, panelAlpha_ + step) : std::max(target, panelAlpha_ - step);
    if (Panel) {
        Panel->alpha = panelAlpha_;
        Panel->interactable = phase_ == Phase::Shown;
    }
    // The animator's clips run on game time, which stands still here: drive them on real time.
    if (auto* animator = GetComponent<Animator>()) animator->Advance(dt - engine::Time::DeltaTime());
    if (phase_ == Phase::Shown && engine::Input::BackPressed()) Unpause();
}

// Sent to the background during the countdown: the run must not start again unseen. The
// countdown is called off and the screen shows again.
void PauseUI::OnApplicationPause(bool paused) {
    if (!paused || phase_ != Phase::Resuming) return;
    // The coroutine must be stopped before the screen counts as shown, or it would wake later and
    // start time again behind the open dialog.
    if (resume_) StopCoroutine(resume_);
    resume_ = 0;
    phase_ = Phase::Shown;
    if (Message) Message->text.clear();
}

void PauseUI::Exit() {
    if (auto* animator = GetComponent<Animator>()) animator->SetTrigger("Exit");
}

void PauseUI::Unpause() {
    if (phase_ != Phase::Shown) return;
    phase_ = Phase::Resuming;
    resume_ = StartCoroutine(Resume());
}

engine::Routine PauseUI::Resume() {
    Exit();
    PlaySfx("fx-dialog-open");
    PlaySfx("fx-count");
    if (Message) Message->text = "3";
    // A wait on game time would never end here, because the time scale is still 0.
    co_await engine::WaitForSecondsRealtime(1.0f);
    if (Message) Message->text = "2";
    PlaySfx("fx-count");
    co_await engine::WaitForSecondsRealtime(1.0f);
    if (Message) Message->text = "1";
    PlaySfx("fx-count");
    co_await engine::WaitForSecondsRealtime(1.0f);
    // Nothing waits from here on, so input, time, the unload and the music are all handed back in
    // one go.
    resume_ = 0;
    ReleaseInput();
    engine::Time::SetTimeScale(1);
    engine::SceneManager::UnloadSceneAsync("Pause");
    if (MusicController* music = AudioController::CurrentMusic()) music->UnPause();
}

void PauseUI::Quit() {
    if (phase_ != Phase::Shown) return;
    phase_ = Phase::Quitting;
    StartCoroutine(Leave());
}

engine::Routine PauseUI::Leave() {
    Exit();
    PlaySfx("fx-dialog-open");
    // Half a second outlasts the 0.25 s panel fade, so the panel is gone before the scene is
    // unloaded.
    co_await engine::WaitForSecondsRealtime(0.5f);
    engine::SceneManager::UnloadSceneAsync("Pause");
    const Talmer::Services::SongContext song = GameplayController::CurrentSongContext();
    AdManager::ShowInterstitialAd(song.isLocalSong, song.songId, song.songName,
                                  AdManager::AdContext_Screen::home, song.level, &PauseUI::BackToMenu);
}

void PauseUI::BackToMenu() {
    if (GameState* gm = GameContext::State()) gm->BackToMenu();
}

void PauseUI::HoldInput() {
    auto* input = RunInput();
    // A second hold must not get through: it would record the disabled state as the earlier one,
    // and the release would then leave input off.
    if (!input || holdingInput_) return;
    holdingInput_ = true;
    inputWasEnabled_ = input->Enabled;
    input->Enabled = false;
}

void PauseUI::ReleaseInput() {
    auto* input = RunInput();
    if (!input || !holdingInput_) return;
    holdingInput_ = false;
    // Puts back the saved state rather than true, so input that was already off before the pause
    // stays off.
    input->Enabled = inputWasEnabled_;
}
