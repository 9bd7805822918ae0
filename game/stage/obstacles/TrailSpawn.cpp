/*
 * Runs one endless coroutine that instantiates the template with its own position, rotation and
 * scale, then waits; a failed copy doesn't stop it.
 */
#include "stage/obstacles/TrailSpawn.h"

#include <algorithm>

#include "core/GameContext.h"
#include "engine/core/World.h"
#include "stage/Stage.h"

ENGINE_REGISTER_COMPONENT(TrailSpawn)

void TrailSpawn::DeclareFields(engine::FieldList<TrailSpawn>& f) {
    f.Add("DeltaDuration", &TrailSpawn::DeltaDuration).Add("ThingToSpawn", &TrailSpawn::ThingToSpawn);
}

void TrailSpawn::Start() { StartCoroutine(Drop()); }

engine::Routine TrailSpawn::Drop() {
    for (;;) {
        engine::Transform& t = transform();
        if (engine::GameObject* copy = engine::World::Instantiate(ThingToSpawn, t.position(), t.rotation()))
            copy->transform.localScale = t.localScale;
        // A zero interval would drop copies without end inside one frame; one frame is the floor.
        float wait = DeltaDuration / GameContext::Run().SpeedScale;
        // The speed scale is read again each round, so a change applies from the next wait: 0.1
        // seconds becomes 0.05 at scale 2.
        if (wait > 0)
            co_await engine::WaitForSeconds(wait);
        else
            co_await engine::NextFrame();
    }
}
