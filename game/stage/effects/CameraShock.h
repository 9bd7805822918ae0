#pragma once
// The camera's reaction to hits: a zoom in by 0.2 x level that relaxes back at 4 x speed scale
// per second, and the "Shock" animation of the fog layer and the flash overlays.
#include <vector>

#include "engine/graphics/Camera.h"

class Animator;

class CameraShock : public engine::Component {
    ENGINE_COMPONENT(CameraShock)
public:
    static constexpr float kZoomPerLevel = 0.2f;
    static constexpr float kRelaxRate = 4.0f;
    static constexpr float kReducedZoomShare = 0.25f;  // of the zoom, with reduced flashing

    engine::Ref<engine::Camera> cam;
    float orthoSize = 0;
    std::vector<engine::Ref<engine::GameObject>> camShockFlash;
    engine::Ref<Animator> layer;

    static void DeclareFields(engine::FieldList<CameraShock>& f) {}
    void Awake() override;
    void Start() override;
    void Shock(float shockLevel);
    bool Ready() const { return ready_; }

private:
    engine::Routine Relax();
    Animator* FogLayer();
    bool ready_ = false;
};
