#pragma once
// A warning that, after DelayTime / speed scale seconds, puts one hazard of its own size in its
// place and scores a point. The circles of a circle field are these.
#include "engine/core/Prefab.h"
#include "frame/AMVC.h"

class CompositSpawner : public Ravlune::AMVC::View {
    ENGINE_COMPONENT(CompositSpawner)
public:
    engine::Prefab ThingToSpawn;  // may be empty: the warning only scores
    float DelayTime = 1;          // seconds of warning at speed scale 1

    static void DeclareFields(engine::FieldList<CompositSpawner>& f);
    void Start() override;

private:
    engine::Routine Release(float wait);
};
