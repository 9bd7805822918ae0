#pragma once
// The song-progress bar of the gameplay screen: a value from 0 to 100 (percent of the song) shown
// by an image on the same object filled from the left, and three star markers that appear, with the
// milestone effect, as the song passes 32, 65 and 98 percent. In endless mode no marker shows.
// The markers sit on the bar at the fractions they stand for: when created, the bar places each
// marker's rectangle (anchored in the bar's parent, which the fill spans) at its threshold.
#include "engine/core/World.h"
#include "engine/graphics/UI.h"

class ProgressBar : public engine::Component {
    ENGINE_COMPONENT(ProgressBar)
public:
    static constexpr const char* kMilestoneEffect = "fx-progress-milestone";
    static constexpr float kThresholds[3] = {32, 65, 98};  // percent of the song, low to high

    engine::Ref<engine::GameObject> lowStar;
    engine::Ref<engine::GameObject> midStar;
    engine::Ref<engine::GameObject> highStar;

    static void DeclareFields(engine::FieldList<ProgressBar>& f);
    void Awake() override;

    void UpdateProgress(float value);
    float Value() const { return progress; }

private:
    float progress = 0;
    engine::Ref<engine::UIImage> fill_;
};
