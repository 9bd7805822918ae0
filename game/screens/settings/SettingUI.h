#pragma once
// The settings screen, a pop-up over the menu: sound, vibration, graphics quality (with the
// device's own choice), reduced flashing, the audio offset (by hand or calibrated), and the
// privacy page. Changes act at once; the settings are stored when the screen closes.
#include <string>

#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "screens/settings/SettingToggle.h"
#include "screens/settings/StepSlider.h"

class SettingUI : public engine::Component {
    ENGINE_COMPONENT(SettingUI)
public:
    static constexpr const char* kSceneName = "Setting";
    static constexpr const char* kCalibrationScene = "Calibration";
    static constexpr const char* kPrivacyPolicyKey = "PrivacyPolicyUrl";
    static constexpr const char* kDefaultPrivacyPolicy = "https://www.ravlune.com/privacy-policy/";

    engine::Ref<SettingToggle> SoundTog;
    engine::Ref<SettingToggle> VibrationTog;
    engine::Ref<StepSlider> QualitySlid;
    engine::Ref<SettingToggle> ReduceFlashingTog;
    engine::Ref<StepSlider> OffsetSlid;
    engine::Ref<engine::UIButton> DefaultButton;
    engine::Ref<engine::UIButton> CalibrateButton;
    engine::Ref<engine::UIButton> PrivacyButton;
    engine::Ref<engine::UIButton> CloseButton;
    engine::Ref<engine::UIText> Notice;  // one line telling what just happened

    static void DeclareFields(engine::FieldList<SettingUI>& f);
    void Awake() override;
    void Start() override;
    void Update() override;

    void SoundToggle(bool isOn);
    void VibrationToggle(bool isOn);
    void QualityChange(float level);
    void DefaultQuality();
    void ReduceFlashingToggle(bool isOn);
    void OffsetChange(int ms);
    void Calibrate();
    void PrivacyPolicy();
    void Close();

    bool Interactive() const;
    bool Closing() const { return closing_; }
    // The address the privacy button opens: the setting, or the studio's page.
    static std::string PrivacyPolicyUrl();

private:
    engine::Routine Open();
    engine::Routine CloseRoutine();
    void SetInteractive(bool on);
    void Say(const std::string& text);
    bool closing_ = false;
};
