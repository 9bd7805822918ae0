#pragma once
// An on/off switch of the settings screen: a button whose label reads ON or OFF and whose colour
// follows the state. A press flips it and tells onValueChanged; setting it from code does not.
#include <functional>

#include "engine/core/World.h"
#include "engine/graphics/UI.h"

class SettingToggle : public engine::Component {
    ENGINE_COMPONENT(SettingToggle)
public:
    engine::Ref<engine::UIText> Label;
    engine::Ref<engine::UIImage> Body;
    engine::Color OnColor{0.36f, 0.83f, 0.55f, 1};
    engine::Color OffColor{0.35f, 0.33f, 0.45f, 1};
    std::function<void(bool)> onValueChanged;

    static void DeclareFields(engine::FieldList<SettingToggle>& f);
    void Awake() override;
    bool isOn() const { return isOn_; }
    void SetIsOnWithoutNotify(bool on);
    void Press();

private:
    void Show();
    bool isOn_ = true;
};
