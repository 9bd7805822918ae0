/*
 * Holds a whole number between Min and Max and redraws the label and fill whenever it is set. Both
 * end buttons go through SetValue, which clamps first and notifies only if the value really
 * changed.
 */
#include "screens/settings/StepSlider.h"

#include <algorithm>

#include "engine/core/GameObject.h"

ENGINE_REGISTER_COMPONENT(StepSlider)

void StepSlider::DeclareFields(engine::FieldList<StepSlider>& f) {
    f.Add("Min", &StepSlider::Min)
        .Add("Max", &StepSlider::Max)
        .Add("Step", &StepSlider::Step)
        .Add("Down", &StepSlider::Down)
        .Add("Up", &StepSlider::Up)
        .Add("Label", &StepSlider::Label)
        .Add("Fill", &StepSlider::Fill);
}

void StepSlider::Awake() {
    value_ = std::clamp(value_, Min, std::max(Min, Max));
    engine::Ref<StepSlider> self(this);
    if (auto* d = Down.Get())
        d->onClick = [self] {
            if (auto* s = self.Get()) s->SetValue(s->value() - s->Step);
        };
    if (auto* u = Up.Get())
        u->onClick = [self] {
            if (auto* s = self.Get()) s->SetValue(s->value() + s->Step);
        };
    Refresh();
}

void StepSlider::SetValue(int v) {
    const int before = value_;
    SetValueWithoutNotify(v);
    // At a Max of 3, pressing Up asks for 4, is clamped back to 3 and tells nobody.
    if (value_ != before && onValueChanged) onValueChanged(value_);
}

void StepSlider::SetValueWithoutNotify(int v) {
    // std::clamp needs an upper bound no lower than the lower one; if Max is below Min, the value
    // rests at Min.
    value_ = std::clamp(v, Min, std::max(Min, Max));
    Refresh();
}

void StepSlider::Refresh() {
    if (auto* l = Label.Get()) l->text = format ? format(value_) : std::to_string(value_);
    // In a range of 1 to 3, a value of 2 fills half. An empty range shows a full bar instead of
    // dividing by zero.
    if (auto* f = Fill.Get())
        f->fillAmount = Max > Min ? static_cast<float>(value_ - Min) / static_cast<float>(Max - Min) : 1.0f;
}
