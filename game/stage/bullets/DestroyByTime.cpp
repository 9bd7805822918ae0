/*
 * Sets both the removal time and the animator's speed once, at the start: Delay 1 at scale 2 means
 * half a second, whatever the scale does later.
 */
#include "stage/bullets/DestroyByTime.h"

#include "core/GameContext.h"
#include "engine/core/World.h"
#include "stage/bullets/HazardRelease.h"

ENGINE_REGISTER_COMPONENT(DestroyByTime)

void DestroyByTime::DeclareFields(engine::FieldList<DestroyByTime>& f) {
    f.Add("Delay", &DestroyByTime::Delay);
}

void DestroyByTime::Start() {
    engine::World::Destroy(gameObject(), Delay / GameContext::Run().SpeedScale);
    MatchAnimatorToSpeed(*gameObject());
}
