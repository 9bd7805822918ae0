#pragma once
// Drops a copy of a template at its own place every DeltaDuration / speed scale seconds, the
// first one at once, for as long as its object lives.
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"

class TrailSpawn : public engine::Component {
    ENGINE_COMPONENT(TrailSpawn)
public:
    float DeltaDuration = 0.1f;
    engine::Prefab ThingToSpawn;

    static void DeclareFields(engine::FieldList<TrailSpawn>& f);
    void Start() override;

private:
    engine::Routine Drop();
};
