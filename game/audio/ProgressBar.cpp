/*
 * Keeps a clamped percentage and mirrors it in the image's fill and the star markers. A marker's
 * own active flag records whether its milestone has been reached.
 */
#include "audio/ProgressBar.h"

#include <algorithm>

#include "audio/AudioController.h"
#include "core/GameContext.h"
#include "engine/core/GameObject.h"

ENGINE_REGISTER_COMPONENT(ProgressBar)

void ProgressBar::DeclareFields(engine::FieldList<ProgressBar>& f) {
    f.Add("lowStar", &ProgressBar::lowStar)
        .Add("midStar", &ProgressBar::midStar)
        .Add("highStar", &ProgressBar::highStar);
}

void ProgressBar::Awake() {
    fill_ = GetComponent<engine::UIImage>();
    if (auto* image = fill_.Get()) {
        image->fillMethod = engine::ImageFill::Horizontal;
        // Uses the stored progress, so a value set before Awake still shows.
        image->fillAmount = progress / 100.0f;
    }
    engine::GameObject* markers[] = {lowStar.Get(), midStar.Get(), highStar.Get()};
    for (int i = 0; i < 3; ++i) {
        auto* rect = markers[i] ? markers[i]->GetComponent<engine::UIRect>() : nullptr;
        if (!rect) continue;
        // Equal anchors pin the marker to a fraction of the parent's width: threshold 32 gives
        // 0.32 at any bar size.
        const float x = kThresholds[i] / 100.0f;
        rect->anchorMin.x = x;
        rect->anchorMax.x = x;
        rect->anchoredPosition.x = 0;
    }
}

void ProgressBar::UpdateProgress(float value) {
    progress = std::clamp(value, 0.0f, 100.0f);
    if (auto* image = fill_.Get()) image->fillAmount = progress / 100.0f;
    engine::GameObject* markers[] = {lowStar.Get(), midStar.Get(), highStar.Get()};
    if (GameContext::Run().SpeedScale > 1) {
        for (engine::GameObject* marker : markers)
            if (marker && marker->activeSelf()) marker->SetActive(false);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        // The threshold must be exceeded: 32 shows nothing, 32.5 shows the low star. Skipping
        // active markers keeps the effect from repeating, and a jump from 10 to 70 reveals two at
        // once.
        if (!markers[i] || progress <= kThresholds[i] || markers[i]->activeSelf()) continue;
        markers[i]->SetActive(true);
        if (SfxController* sfx = AudioController::CurrentSfx()) sfx->PlayDelay(kMilestoneEffect, 0);
    }
}
