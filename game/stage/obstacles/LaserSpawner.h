#pragma once
// The laser warning of the second timeline: shows for DelayTime / speed scale seconds, then
// leaves the laser in its place, shakes the camera at level 0 and scores a point.
#include "engine/core/Prefab.h"
#include "frame/AMVC.h"

class LaserSpawner : public Ravlune::AMVC::View {
    ENGINE_COMPONENT(LaserSpawner)
public:
    float Angles = 0;     // degrees about the axis out of the screen
    float DelayTime = 1;  // seconds of warning at speed scale 1
    engine::Prefab Laser;

    static void DeclareFields(engine::FieldList<LaserSpawner>& f);
    void Start() override;

private:
    engine::Routine Release(float wait);
};
