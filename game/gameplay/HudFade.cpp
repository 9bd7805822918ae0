/*
 * Turns a clock into an alpha for the canvas group on the same object. Play zeroes the clock and
 * Update advances it by the frame's delta, while AlphaAt works out the alpha from the time and the
 * fields alone. Apply writes the result to the group, adding one if the object has none.
 */
#include "gameplay/HudFade.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "gameplay/HudMessages.h"

ENGINE_REGISTER_COMPONENT(HudFade)

namespace {
// A gentle ease in and out (smoothstep) so fades never start or stop with a jump.
float Ease(float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    return u * u * (3 - 2 * u);
}
}  // namespace

void HudFade::DeclareFields(engine::FieldList<HudFade>& f) {
    f.Add("fadeIn", &HudFade::fadeIn)
        .Add("hold", &HudFade::hold)
        .Add("fadeOut", &HudFade::fadeOut)
        .Add("restAlpha", &HudFade::restAlpha)
        .Add("loop", &HudFade::loop)
        .Add("playOnEnable", &HudFade::playOnEnable);
}

void HudFade::OnEnable() {
    // With playOnEnable off, a fade still running when the object was disabled keeps its clock and
    // carries on.
    if (playOnEnable)
        Play();
    else if (!playing_)
        Apply();
}

void HudFade::Play() {
    playing_ = true;
    time_ = 0;
    Apply();
}

float HudFade::AlphaAt(float t) const {
    const float in = std::max(fadeIn, 0.0f), held = std::max(hold, 0.0f), out = std::max(fadeOut, 0.0f);
    if (hold < 0) return restAlpha + (1 - restAlpha) * (in > 0 ? Ease(t / in) : 1.0f);
    const float cycle = in + held + out;
    if (loop && cycle > 0) t = std::fmod(t, cycle);
    float a;
    // The strict comparisons step over phases of zero length, so Ease is not handed a division by
    // zero.
    if (t < in)
        a = Ease(t / in);
    else if (t < in + held)
        a = 1;
    else if (t < cycle)
        a = 1 - Ease((t - in - held) / out);
    else
        a = 0;
    // Scales the 0 to 1 shape into restAlpha to 1: with restAlpha 0.4, a half-way 0.5 gives 0.7.
    return restAlpha + (1 - restAlpha) * a;
}

float HudFade::Alpha() const { return playing_ ? AlphaAt(time_) : restAlpha; }

engine::CanvasGroup* HudFade::Group() {
    auto* group = GetComponent<engine::CanvasGroup>();
    if (!group) group = gameObject()->AddComponent<engine::CanvasGroup>();
    return group;
}

void HudFade::Apply() {
    if (engine::CanvasGroup* group = Group()) group->alpha = Alpha();
}

void HudFade::Update() {
    if (!playing_) return;
    time_ += engine::Time::DeltaTime();
    const float cycle = fadeIn + hold + fadeOut;
    if (!loop && hold >= 0 && time_ >= cycle) {
        // Cleared before Apply so that Alpha returns restAlpha itself rather than a sample of the
        // curve.
        playing_ = false;
        Apply();
        if (restAlpha <= 0)
            if (auto* message = GetComponent<ShortMessage>()) message->OnAnimationEnd();
        return;
    }
    Apply();
}
