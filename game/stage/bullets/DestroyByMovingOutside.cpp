/*
 * Tests the world position every frame: a point at x 5 stays, one at 5.1 goes.
 */
#include "stage/bullets/DestroyByMovingOutside.h"

#include "engine/core/World.h"

ENGINE_REGISTER_COMPONENT(DestroyByMovingOutside)

void DestroyByMovingOutside::Update() {
    if (IsOutside(transform().position().xy())) engine::World::Destroy(gameObject());
}
