#pragma once
// Fades a piece of the HUD through the canvas group on its object: in over `fadeIn` seconds,
// held for `hold`, out over `fadeOut` to `restAlpha`. A looping fade breathes between
// `restAlpha` and 1 for as long as the object is active; a negative `hold` fades in and stays.
// A one-shot fade that ends at alpha 0 tells a ShortMessage on the same object that its animation
// is over. Runs in game time, so a
// paused run holds its messages where they are.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/graphics/UI.h"

class HudFade : public engine::Component {
    ENGINE_COMPONENT(HudFade)
public:
    float fadeIn = 0.3f;
    float hold = 2.0f;
    float fadeOut = 0.4f;
    float restAlpha = 0;  // the alpha before and after a one-shot, the low point of a loop
    bool loop = false;
    bool playOnEnable = true;

    static void DeclareFields(engine::FieldList<HudFade>& f);

    void OnEnable() override;
    void Update() override;

    // Starts the fade from its beginning.
    void Play();
    bool Playing() const { return playing_; }
    float Alpha() const;

    // The alpha of a fade `t` seconds after it began (for one-shots, restAlpha once it is over).
    float AlphaAt(float t) const;

private:
    engine::CanvasGroup* Group();
    void Apply();

    bool playing_ = false;
    float time_ = 0;
};
