/*
 * Keeps an on/off state and shows or hides a graphic to match; Awake takes over the click handler
 * of a button on the same object.
 */
#include "engine/core/World.h"
#include "engine/graphics/UI.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIToggle)

void UIToggle::DeclareFields(FieldList<UIToggle>& f) {
    f.Add("isOn", &UIToggle::isOn).Add("graphic", &UIToggle::graphic);
}

void UIToggle::Awake() {
    Show();
    if (auto* button = GetComponent<UIButton>()) {
        // A Ref instead of a plain pointer, so a click after the toggle is gone does nothing.
        Ref<UIToggle> self(this);
        button->onClick = [self] {
            if (UIToggle* t = self.Get()) t->SetIsOn(!t->isOn);
        };
    }
}

void UIToggle::SetIsOn(bool value) {
    if (value == isOn) return;
    SetIsOnWithoutNotify(value);
    if (onValueChanged) {
        auto changed = onValueChanged;  // the handler may destroy the toggle
        changed(value);
    }
}

void UIToggle::SetIsOnWithoutNotify(bool value) {
    isOn = value;
    Show();
}

void UIToggle::Show() {
    if (GameObject* g = graphic.Get()) g->SetActive(isOn);
}

}  // namespace engine
