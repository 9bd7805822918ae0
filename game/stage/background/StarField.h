#pragma once
// A field of softly twinkling stars over a box (`area`, world units, centred on the object),
// the stage's simple particle field. It shows once started (ParticleFieldResponsive starts it
// after fitting the box to the view) or at once with `playOnAwake`.
#include "engine/graphics/Renderer.h"

class StarField : public engine::Renderer {
    ENGINE_COMPONENT(StarField)
public:
    int count = 60;
    engine::Vec2 area{6, 10};
    float starSize = 0.035f;  // world units
    float twinkle = 0.6f;     // how deep the twinkle goes, 0..1
    int seed = 7;
    bool playOnAwake = false;

    static void DeclareFields(engine::FieldList<StarField>& f);
    void Awake() override;
    void Play() { playing_ = true; }
    bool IsPlaying() const { return playing_; }
    void Draw(engine::DrawContext& ctx) override;

private:
    bool playing_ = false;
};
