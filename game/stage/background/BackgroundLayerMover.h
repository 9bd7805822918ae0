#pragma once
// A parallax layer of an art background: follows the camera by `speed`, and cross-fades to the
// picture of a palette index through a second sprite renderer on a child.
#include <string>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/graphics/Renderer.h"
#include "stage/anim/AnimationCurve.h"

class BackgroundLayerMover : public engine::Component {
    ENGINE_COMPONENT(BackgroundLayerMover)
public:
    static constexpr float kDuration = 1.0f;

    float speed = 0.1f;
    std::vector<std::string> Appearance;  // one picture resource per palette index
    AnimationCurve Curve = AnimationCurve::EaseInOut();
    engine::Vec2 origin;
    engine::Ref<engine::Camera> mainCam;
    engine::Ref<engine::SpriteRenderer> main, buffer;
    bool isTransitioning = false;

    static void DeclareFields(engine::FieldList<BackgroundLayerMover>& f);
    void Awake() override;
    void Start() override;
    void Update() override;
    void SpriteTransitionToIndex(int index);

private:
    int fadeCount_ = 0;
    engine::Routine CrossFade(float duration, std::string picture);
};
