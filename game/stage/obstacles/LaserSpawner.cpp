/*
 * Shows a warning at a fixed angle, then swaps it for the laser. Start turns the object and starts
 * a timed coroutine; after the wait, this creates the laser, shakes the main camera, reports a
 * point to the run and destroys the warning.
 */
#include "stage/obstacles/LaserSpawner.h"

#include <exception>

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/Camera.h"
#include "stage/Stage.h"
#include "stage/anim/Animator.h"
#include "stage/effects/CameraShock.h"

ENGINE_REGISTER_COMPONENT(LaserSpawner)

void LaserSpawner::DeclareFields(engine::FieldList<LaserSpawner>& f) {
    f.Add("Angles", &LaserSpawner::Angles)
        .Add("DelayTime", &LaserSpawner::DelayTime)
        .Add("Laser", &LaserSpawner::Laser);
}

void LaserSpawner::Start() {
    transform().localRotation = Angles;
    // Animation and wait use the same scale, so they stay in step: at 1.25 a one-second warning
    // lasts 0.8 seconds.
    if (auto* a = GetComponent<Animator>()) a->speed = GameContext::Run().SpeedScale;
    StartCoroutine(Release(DelayTime / GameContext::Run().SpeedScale));
}

// The release happens when the warning's time is up rather than in its removal, so a scene that
// closes early never leaves a laser behind.
engine::Routine LaserSpawner::Release(float wait) {
    co_await engine::WaitForSeconds(wait);
    // Catching here lets the warning still be destroyed when a step of the release throws.
    try {
        engine::Transform& t = transform();
        if (engine::GameObject* laser = engine::World::Instantiate(Laser, t.position(), t.rotation()))
            laser->transform.localScale = t.localScale;
        if (auto* cam = engine::Camera::main())
            if (auto* shock = cam->GetComponent<CameraShock>()) shock->Shock(0);
        if (RunEvents* run = Stage::Run()) run->OnScoreAchieved(1);
    } catch (const std::exception& e) {
        engine::log::Warning(std::string("Laser release failed: ") + e.what());
    }
    engine::World::Destroy(gameObject());
}
