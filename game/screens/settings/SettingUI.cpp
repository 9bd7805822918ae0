/*
 * Connects the settings controls to what they change: the game state for sound, vibration and
 * quality, and the comfort settings for flashing and the audio offset. Awake wires the buttons and
 * label formats, then the opening coroutine fills the controls, attaches their change handlers and
 * unlocks the screen, in that order. Handlers apply a change at once and describe it on the notice
 * line. Closing saves the game state, locks the controls, plays the exit and unloads the scene.
 */
#include "screens/settings/SettingUI.h"

#include <fmt/format.h>

#include <cmath>

#include "audio/AudioController.h"
#include "core/GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "meta/settings/AutoChooseQuality.h"
#include "meta/settings/PlayerComfort.h"
#include "meta/settings/StoredSettings.h"
#include "stage/anim/Animator.h"

ENGINE_REGISTER_COMPONENT(SettingUI)

using Ravlune::Utils::Quality;

namespace {
// The sign is always printed, so 40 gives "+40 ms" and -20 gives "-20 ms"; zero is handled apart
// because the format would make it "+0 ms".
std::string OffsetText(int ms) { return ms == 0 ? std::string("0 ms") : fmt::format("{:+d} ms", ms); }

void PlayDialogSound() {
    if (SfxController* sfx = AudioController::CurrentSfx()) sfx->Play("fx-dialog-open");
}
}  // namespace

void SettingUI::DeclareFields(engine::FieldList<SettingUI>& f) {
    f.Add("SoundTog", &SettingUI::SoundTog)
        .Add("VibrationTog", &SettingUI::VibrationTog)
        .Add("QualitySlid", &SettingUI::QualitySlid)
        .Add("ReduceFlashingTog", &SettingUI::ReduceFlashingTog)
        .Add("OffsetSlid", &SettingUI::OffsetSlid)
        .Add("DefaultButton", &SettingUI::DefaultButton)
        .Add("CalibrateButton", &SettingUI::CalibrateButton)
        .Add("PrivacyButton", &SettingUI::PrivacyButton)
        .Add("CloseButton", &SettingUI::CloseButton)
        .Add("Notice", &SettingUI::Notice);
}

void SettingUI::Awake() {
    engine::Ref<SettingUI> self(this);
    // This helper captures by reference and is used only inside Awake, but the click handler it
    // creates copies self and handler, so it stays valid after Awake returns.
    auto wire = [&](engine::Ref<engine::UIButton>& button, void (SettingUI::*handler)()) {
        if (auto* b = button.Get())
            b->onClick = [self, handler] {
                if (auto* s = self.Get()) (s->*handler)();
            };
    };
    wire(DefaultButton, &SettingUI::DefaultQuality);
    wire(CalibrateButton, &SettingUI::Calibrate);
    wire(PrivacyButton, &SettingUI::PrivacyPolicy);
    wire(CloseButton, &SettingUI::Close);
    // The formats are set before the opening coroutine fills the sliders, so that fill already
    // shows quality names and signed offsets rather than bare numbers.
    if (auto* q = QualitySlid.Get())
        q->format = [](int v) { return std::string(Ravlune::Utils::QualityName(static_cast<Quality>(v))); };
    if (auto* o = OffsetSlid.Get()) o->format = OffsetText;
}

void SettingUI::Start() { StartCoroutine(Open()); }

engine::Routine SettingUI::Open() {
    // The controls show the state before any handler is attached, so opening changes nothing.
    if (const GameState* state = GameContext::State()) {
        if (auto* t = SoundTog.Get()) t->SetIsOnWithoutNotify(state->SoundOn);
        if (auto* t = VibrationTog.Get()) t->SetIsOnWithoutNotify(state->VibrationOn);
        if (auto* q = QualitySlid.Get()) q->SetValueWithoutNotify(static_cast<int>(state->Quality));
    }
    if (auto* t = ReduceFlashingTog.Get()) t->SetIsOnWithoutNotify(Ravlune::Comfort::ReduceFlashing());
    if (auto* o = OffsetSlid.Get()) o->SetValueWithoutNotify(Ravlune::Comfort::AudioOffsetMs());

    engine::Ref<SettingUI> self(this);
    if (auto* t = SoundTog.Get())
        t->onValueChanged = [self](bool on) {
            if (auto* s = self.Get()) s->SoundToggle(on);
        };
    if (auto* t = VibrationTog.Get())
        t->onValueChanged = [self](bool on) {
            if (auto* s = self.Get()) s->VibrationToggle(on);
        };
    if (auto* q = QualitySlid.Get())
        q->onValueChanged = [self](int v) {
            if (auto* s = self.Get()) s->QualityChange(static_cast<float>(v));
        };
    if (auto* t = ReduceFlashingTog.Get())
        t->onValueChanged = [self](bool on) {
            if (auto* s = self.Get()) s->ReduceFlashingToggle(on);
        };
    if (auto* o = OffsetSlid.Get())
        o->onValueChanged = [self](int ms) {
            if (auto* s = self.Get()) s->OffsetChange(ms);
        };

    PlayDialogSound();
    // The controls stay locked for the first quarter second, although their handlers are already
    // attached.
    SetInteractive(false);
    co_await engine::WaitForSeconds(0.25f);
    SetInteractive(true);
}

// The slider is corrected without a notice: a notice would run OffsetChange, which would store the
// offset just read and overwrite the notice line.
void SettingUI::Update() {
    // The calibration (a pop-up over this screen) may have stored a new offset.
    if (auto* o = OffsetSlid.Get(); o && o->value() != Ravlune::Comfort::AudioOffsetMs())
        o->SetValueWithoutNotify(Ravlune::Comfort::AudioOffsetMs());
}

void SettingUI::SoundToggle(bool isOn) {
    GameState* state = GameContext::State();
    if (!state) return;
    // OnOff is given no value, so the flag is set before it is called.
    state->SoundOn = isOn;
    if (MusicController* music = AudioController::CurrentMusic()) music->OnOff();
    Say(isOn ? "Music on" : "Music off");
}

void SettingUI::VibrationToggle(bool isOn) {
    if (GameState* state = GameContext::State()) state->VibrationOn = isOn;
    Say(isOn ? "Vibration on" : "Vibration off");
}

void SettingUI::QualityChange(float level) {
    GameState* state = GameContext::State();
    if (!state) return;
    // The slider's whole step arrives as a float, so 2 comes in as 2.0 and goes back to 2; a
    // fraction would be cut, not rounded, so 2.9 also gives 2.
    const auto q = static_cast<Quality>(static_cast<int>(std::trunc(level)));
    Ravlune::Settings::ApplyQuality(*state, q);
    // Names the level held in the state after applying, not the one asked for.
    Say(fmt::format("Graphics quality: {}", Ravlune::Utils::QualityName(state->Quality)));
}

void SettingUI::DefaultQuality() {
    if (auto* q = QualitySlid.Get()) {
        const int automatic = static_cast<int>(AutoChooseQuality::Operate());
        // SetValue stays silent when the value does not change, so a press while the slider
        // already stands at the automatic level would show nothing; this branch gives the notice
        // itself.
        if (q->value() == automatic)
            Say(fmt::format("Graphics quality: {} (this device's own)",
                            Ravlune::Utils::QualityName(static_cast<Quality>(automatic))));
        else
            q->SetValue(automatic);  // its change handler applies it
    }
}

void SettingUI::ReduceFlashingToggle(bool isOn) {
    Ravlune::Comfort::SetReduceFlashing(isOn);
    Say(isOn ? "Reduced flashing on" : "Reduced flashing off");
}

void SettingUI::OffsetChange(int ms) {
    Ravlune::Comfort::SetAudioOffsetMs(ms);
    // Reads the offset back from the store, so the notice shows what was kept rather than what was
    // passed in.
    Say("Audio offset: " + OffsetText(Ravlune::Comfort::AudioOffsetMs()));
}

void SettingUI::Calibrate() {
    // Once the calibration is loaded, another press must not stack a second copy; a closing screen
    // opens nothing more. The additive load keeps this screen underneath.
    if (closing_ || engine::SceneManager::GetSceneByName(kCalibrationScene).isLoaded()) return;
    engine::SceneManager::LoadSceneAsync(kCalibrationScene, engine::LoadSceneMode::Additive);
}

std::string SettingUI::PrivacyPolicyUrl() {
    return engine::Settings::GetString(kPrivacyPolicyKey, kDefaultPrivacyPolicy);
}

void SettingUI::PrivacyPolicy() {
    // Only a web address is handed to the system browser.
    const std::string url = PrivacyPolicyUrl();
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        engine::log::Warning("The privacy-policy setting is not a web address: " + url);
        Say("The privacy page could not be opened");
        return;
    }
    Say(engine::Platform::OpenURL(url) ? "Privacy policy opened in the browser"
                                       : "The privacy page could not be opened");
}

void SettingUI::Close() {
    if (closing_) return;
    // Set before the save, so a second press neither saves again nor starts another closing
    // coroutine.
    closing_ = true;
    // Only the game state is passed here; flashing and offset were already handed to the comfort
    // settings when they changed.
    if (const GameState* state = GameContext::State()) Ravlune::Settings::SaveGameSettings(*state);
    StartCoroutine(CloseRoutine());
}

engine::Routine SettingUI::CloseRoutine() {
    // Locks the controls so that no setting can be changed by a press after the save, while the
    // exit plays for half a second.
    SetInteractive(false);
    if (auto* animator = GetComponent<Animator>()) animator->SetTrigger("Close");
    PlayDialogSound();
    co_await engine::WaitForSeconds(0.5f);
    engine::SceneManager::UnloadSceneAsync(kSceneName);
}

void SettingUI::SetInteractive(bool on) {
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->interactable = on;
}

bool SettingUI::Interactive() const {
    auto* group = GetComponent<engine::CanvasGroup>();
    // Without a canvas group nothing can be locked, so the screen counts as interactive.
    return !group || group->interactable;
}

void SettingUI::Say(const std::string& text) {
    if (auto* n = Notice.Get()) n->text = text;
}
