/*
 * Start fits the animator to the speed scale and starts Release, which waits, puts the hazard at
 * the warning's position with zero rotation, scores and removes the warning. The wait is fixed at
 * the start, so a later change of speed scale does not alter it.
 */
#include "stage/bullets/CompositSpawner.h"

#include <exception>

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "stage/bullets/HazardRelease.h"

ENGINE_REGISTER_COMPONENT(CompositSpawner)

void CompositSpawner::DeclareFields(engine::FieldList<CompositSpawner>& f) {
    f.Add("ThingToSpawn", &CompositSpawner::ThingToSpawn).Add("DelayTime", &CompositSpawner::DelayTime);
}

void CompositSpawner::Start() {
    MatchAnimatorToSpeed(*gameObject());
    StartCoroutine(Release(DelayTime / GameContext::Run().SpeedScale));
}

// Released when the warning's time is up, not in its removal: a closing scene leaves no hazard.
engine::Routine CompositSpawner::Release(float wait) {
    co_await engine::WaitForSeconds(wait);
    try {
        engine::Transform& t = transform();
        if (ThingToSpawn)
            if (engine::GameObject* thing = engine::World::Instantiate(ThingToSpawn, t.position(), 0.0f))
                thing->transform.localScale = t.localScale;
        ShakeCameraAndScore();
    } catch (const std::exception& e) {
        engine::log::Warning(std::string("Composite release failed: ") + e.what());
    }
    // Outside the try, so the warning goes even when the release failed.
    engine::World::Destroy(gameObject());
}
