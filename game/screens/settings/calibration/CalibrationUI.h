#pragma once
// The audio-offset calibration, a pop-up over the settings screen. Start plays a metronome of
// four count-in clicks and then OffsetCalibration::kBeats measured clicks; the player taps along
// (a key, a click or a touch anywhere). The measured offset is shown and, with Save, stored as
// the audio offset the beat clock is shifted by.
#include <optional>

#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "screens/settings/calibration/OffsetCalibration.h"

class CalibrationUI : public engine::Component {
    ENGINE_COMPONENT(CalibrationUI)
public:
    static constexpr const char* kSceneName = "Calibration";
    static constexpr int kCountIn = 4;
    static constexpr double kBeatInterval = 0.6;  // seconds: 100 beats a minute

    engine::Ref<engine::UIText> Status;
    engine::Ref<engine::UIText> Result;
    engine::Ref<engine::UIText> Count;
    engine::Ref<engine::UIImage> Pulse;  // lights on each click
    engine::Ref<engine::UIButton> StartButton;
    engine::Ref<engine::UIButton> SaveButton;
    engine::Ref<engine::UIButton> CloseButton;

    enum class Phase { Idle, Running, Measured, Failed };

    static void DeclareFields(engine::FieldList<CalibrationUI>& f);
    void Awake() override;
    void Update() override;

    void StartMetronome();
    // A tap at `time` on the unscaled game clock (the clock the clicks are played on).
    void TapAt(double time);
    void Save();
    void Close();

    Phase phase() const { return phase_; }
    std::optional<int> MeasuredMs() const { return measured_; }
    const OffsetCalibration& Measurement() const { return calibration_; }

private:
    engine::Routine Metronome();
    void Finish();
    void ShowSaveButton(bool on);
    Phase phase_ = Phase::Idle;
    OffsetCalibration calibration_;
    std::optional<int> measured_;
    float pulse_ = 0;
    bool closing_ = false;
};
