#pragma once
// Avatar controllers. A drag moves an invisible target point (`buffer`), clamped to the visible
// field; the avatar glides toward it every frame while input is on, and the camera follows the
// avatar within fixed limits.
#include "engine/core/Math.h"
#include "engine/graphics/Camera.h"
#include "frame/AMVC.h"

namespace Ravlune::Player {

class PlayerControl : public Ravlune::AMVC::View {
    ENGINE_COMPONENT(PlayerControl)
public:
    static constexpr float kFollow = 20;        // avatar toward target, per second
    static constexpr float kCameraFollow = 4;   // camera toward avatar, per second
    static constexpr float kCameraLead = 1.5f;  // the camera looks this far above the avatar

    float Sensivity = 1.2f;
    engine::Vec2 buffer;
    engine::Ref<engine::Camera> mainCam;
    engine::Ref<engine::GameObject> starField;

    static void DeclareFields(engine::FieldList<PlayerControl>& f);
    void Awake() override;
    void Update() override;

    virtual void OnDrag(engine::Vec2 deltaPosition);
    void OnLevelCompleted();
    void OnEnterEndlessMode();

protected:
    void ClampBuffer();

private:
    engine::Routine FlyAway();
    engine::Routine BackToJudgeLine();
};

class PrimaryControl : public PlayerControl {
    ENGINE_COMPONENT(PrimaryControl)
public:
    static void DeclareFields(engine::FieldList<PrimaryControl>& f);
    void OnDrag(engine::Vec2 deltaPosition) override;
};

}  // namespace Ravlune::Player
