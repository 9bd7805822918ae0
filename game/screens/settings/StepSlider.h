#pragma once
// A slider of whole steps between Min and Max: a fill bar, a value label and a button at each end
// that moves it by Step. A move by the player (or SetValue) tells onValueChanged; the screen's
// own start sets it without a notice.
#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/graphics/UI.h"

class StepSlider : public engine::Component {
    ENGINE_COMPONENT(StepSlider)
public:
    int Min = 1;
    int Max = 3;
    int Step = 1;
    engine::Ref<engine::UIButton> Down;
    engine::Ref<engine::UIButton> Up;
    engine::Ref<engine::UIText> Label;
    engine::Ref<engine::UIImage> Fill;
    std::function<void(int)> onValueChanged;
    // What the label shows for a value; the number itself without one.
    std::function<std::string(int)> format;

    static void DeclareFields(engine::FieldList<StepSlider>& f);
    void Awake() override;
    int value() const { return value_; }
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void Refresh();

private:
    int value_ = 1;
};
