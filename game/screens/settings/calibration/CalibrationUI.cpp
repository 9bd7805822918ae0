/*
 * Runs the audio-offset calibration pop-up as a small state machine over Phase. StartMetronome
 * clears the last run and starts the Metronome coroutine, which plays the clicks and reports the
 * measured ones to calibration_, while Update feeds the player's taps to the same object through
 * TapAt. Finish asks it for the mean, and measured_ then decides whether Save has a value to
 * store. Clicks and taps must be read on the same unscaled clock, since only their difference
 * counts.
 */
#include "screens/settings/calibration/CalibrationUI.h"

#include <fmt/format.h>

#include <algorithm>

#include "audio/AudioController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "meta/settings/PlayerComfort.h"

ENGINE_REGISTER_COMPONENT(CalibrationUI)

namespace {
void PlaySfx(const char* id) {
    if (SfxController* sfx = AudioController::CurrentSfx()) sfx->Play(id);
}
// Zero has its own text because the forced sign would print it as "+0 ms"; 35 gives "+35 ms" and
// -12 gives "-12 ms".
std::string Ms(int ms) { return ms == 0 ? std::string("0 ms") : fmt::format("{:+d} ms", ms); }
}  // namespace

void CalibrationUI::DeclareFields(engine::FieldList<CalibrationUI>& f) {
    f.Add("Status", &CalibrationUI::Status)
        .Add("Result", &CalibrationUI::Result)
        .Add("Count", &CalibrationUI::Count)
        .Add("Pulse", &CalibrationUI::Pulse)
        .Add("StartButton", &CalibrationUI::StartButton)
        .Add("SaveButton", &CalibrationUI::SaveButton)
        .Add("CloseButton", &CalibrationUI::CloseButton);
}

void CalibrationUI::Awake() {
    // The handlers hold a Ref, not a bare pointer, so a click that comes after the component is
    // gone does nothing.
    engine::Ref<CalibrationUI> self(this);
    auto wire = [&](engine::Ref<engine::UIButton>& button, void (CalibrationUI::*handler)()) {
        if (auto* b = button.Get())
            b->onClick = [self, handler] {
                if (auto* s = self.Get()) (s->*handler)();
            };
    };
    wire(StartButton, &CalibrationUI::StartMetronome);
    wire(SaveButton, &CalibrationUI::Save);
    wire(CloseButton, &CalibrationUI::Close);
    ShowSaveButton(false);
    if (auto* r = Result.Get()) r->text = "Current offset: " + Ms(Ravlune::Comfort::AudioOffsetMs());
}

void CalibrationUI::StartMetronome() {
    // One run at a time: a second coroutine would mix its clicks into the same calibration_.
    // closing_ also keeps a run from starting while the scene unloads.
    if (phase_ == Phase::Running || closing_) return;
    calibration_.Clear();
    measured_.reset();
    phase_ = Phase::Running;
    ShowSaveButton(false);
    if (auto* b = StartButton.Get()) b->gameObject()->SetActive(false);
    if (auto* s = Status.Get()) s->text = "Listen to the clicks, then tap along";
    StartCoroutine(Metronome());
}

// The clicks are timed on unscaled game time and each click's time is the moment it was handed
// to the mixer; taps are read on the same clock at the frame they arrive, so the frame's share of
// delay falls on both sides and the mean is the output's delay plus the player's habit.
engine::Routine CalibrationUI::Metronome() {
    const double start = engine::Time::UnscaledTime();
    for (int beat = 0; beat < kCountIn + OffsetCalibration::kBeats; ++beat) {
        // Due times count from start, not from the previous click, so one late frame does not
        // delay the clicks after it. Beat 0 is due at 0.6 s, the first measured beat (4) at 3.0 s
        // and the last (19) at 12.0 s.
        const double due = start + kBeatInterval * (beat + 1);
        while (engine::Time::UnscaledTime() < due) co_await engine::NextFrame();
        PlaySfx("fx-count");
        pulse_ = 1;
        if (beat >= kCountIn) {
            calibration_.Click(engine::Time::UnscaledTime());
            if (auto* c = Count.Get())
                c->text = fmt::format("{} / {}", beat - kCountIn + 1, OffsetCalibration::kBeats);
            if (beat == kCountIn)
                if (auto* s = Status.Get()) s->text = "Tap on every click";
        } else if (auto* c = Count.Get()) {
            c->text = fmt::format("{}", kCountIn - beat);
        }
    }
    // Room for the last tap.
    const double end = engine::Time::UnscaledTime() + OffsetCalibration::kMaxDistance;
    while (engine::Time::UnscaledTime() < end) co_await engine::NextFrame();
    Finish();
}

void CalibrationUI::Update() {
    if (auto* p = Pulse.Get()) {
        p->color.a = 0.25f + 0.75f * pulse_;
        // Falls from 1 to 0 in 0.2 s, inside the 0.6 s beat, so the image is back at its resting
        // alpha of 0.25 before the next click.
        pulse_ = std::max(0.0f, pulse_ - engine::Time::UnscaledDeltaTime() * 5);
    }
    if (phase_ != Phase::Running) return;
    bool tapped = engine::Input::GetKeyDown(engine::KeyCode::Space) ||
                  engine::Input::GetKeyDown(engine::KeyCode::Return) || engine::Input::GetMouseButtonDown(0);
    // Folded into one flag, so a press that shows up as both a touch and a mouse button in one
    // frame is a single tap.
    for (const engine::Touch& t : engine::Input::touches())
        tapped = tapped || t.phase == engine::TouchPhase::Began;
    // Count-in taps are passed on as well: OffsetCalibration holds them until the first measured
    // click and drops those more than 0.30 s from it.
    if (tapped) TapAt(engine::Time::UnscaledTime());
}

void CalibrationUI::TapAt(double time) {
    if (phase_ == Phase::Running) calibration_.Tap(time);
}

void CalibrationUI::Finish() {
    // Empty when fewer than 8 clicks got a tap; Save then returns at once.
    measured_ = calibration_.ResultMs();
    if (auto* b = StartButton.Get()) b->gameObject()->SetActive(true);
    if (measured_) {
        phase_ = Phase::Measured;
        if (auto* s = Status.Get())
            s->text =
                fmt::format("{} of {} taps counted", calibration_.MatchedTaps(), OffsetCalibration::kBeats);
        if (auto* r = Result.Get()) r->text = "Measured offset: " + Ms(*measured_);
        ShowSaveButton(true);
    } else {
        phase_ = Phase::Failed;
        if (auto* s = Status.Get())
            s->text = fmt::format("Only {} taps were near a click. Try again", calibration_.MatchedTaps());
    }
}

void CalibrationUI::Save() {
    if (!measured_) return;
    Ravlune::Comfort::SetAudioOffsetMs(*measured_);
    const bool saved = engine::Settings::Save();
    // The offset is read back, so the label shows what the setting holds.
    if (auto* r = Result.Get())
        r->text = saved ? "Saved offset: " + Ms(Ravlune::Comfort::AudioOffsetMs())
                        : "The offset could not be saved";
    ShowSaveButton(false);
}

void CalibrationUI::Close() {
    if (closing_) return;
    closing_ = true;
    // Without this the metronome would go on clicking while the scene unloads.
    StopAllCoroutines();
    phase_ = Phase::Idle;
    engine::SceneManager::UnloadSceneAsync(kSceneName);
}

void CalibrationUI::ShowSaveButton(bool on) {
    if (auto* b = SaveButton.Get()) b->gameObject()->SetActive(on);
}
