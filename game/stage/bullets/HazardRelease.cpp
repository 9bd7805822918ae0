/*
 * Looks up the camera and the run at each call, and skips whichever is absent, so a stage without
 * a camera shake still scores.
 */
#include "stage/bullets/HazardRelease.h"

#include "core/GameContext.h"
#include "engine/core/World.h"
#include "engine/graphics/Camera.h"
#include "stage/Stage.h"
#include "stage/anim/Animator.h"
#include "stage/effects/CameraShock.h"

void ShakeCameraAndScore() {
    // At level 0 the zoom comes to zero, so the jolt is left to the "Shock" animations.
    if (auto* cam = engine::Camera::main())
        if (auto* shock = cam->GetComponent<CameraShock>()) shock->Shock(0);
    if (RunEvents* run = Stage::Run()) run->OnScoreAchieved(1);
}

void MatchAnimatorToSpeed(engine::GameObject& go) {
    if (auto* a = go.GetComponentInChildren<Animator>(true)) a->speed = GameContext::Run().SpeedScale;
}
