/*
 * Keeps one on/off value and repaints the label and body colour whenever it is set. A press goes
 * through the silent setter too, so both routes share one repaint and only the press notifies.
 */
#include "screens/settings/SettingToggle.h"

#include "engine/core/GameObject.h"

ENGINE_REGISTER_COMPONENT(SettingToggle)

void SettingToggle::DeclareFields(engine::FieldList<SettingToggle>& f) {
    f.Add("Label", &SettingToggle::Label)
        .Add("Body", &SettingToggle::Body)
        .Add("OnColor", &SettingToggle::OnColor)
        .Add("OffColor", &SettingToggle::OffColor);
}

void SettingToggle::Awake() {
    if (auto* button = GetComponent<engine::UIButton>()) {
        engine::Ref<SettingToggle> self(this);
        button->onClick = [self] {
            if (auto* t = self.Get()) t->Press();
        };
    }
    Show();
}

void SettingToggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    Show();
}

void SettingToggle::Press() {
    SetIsOnWithoutNotify(!isOn_);
    // The new value is stored and shown before the call, so a listener reading isOn() sees it.
    if (onValueChanged) onValueChanged(isOn_);
}

void SettingToggle::Show() {
    if (auto* l = Label.Get()) l->text = isOn_ ? "ON" : "OFF";
    if (auto* b = Body.Get()) b->color = isOn_ ? OnColor : OffColor;
}
