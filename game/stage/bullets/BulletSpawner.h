#pragma once
// A warning that, after DelayTime / speed scale seconds, fires an evenly spaced ring of bullets:
// the first DeltaAngles degrees from its authored heading, then one every 360 / N degrees.
#include "engine/core/Prefab.h"
#include "frame/AMVC.h"

class BulletSpawner : public Ravlune::AMVC::View {
    ENGINE_COMPONENT(BulletSpawner)
public:
    int NumberOfBullets = 8;
    float DeltaAngles = 0;  // degrees, turned once before the ring
    float DelayTime = 1;    // seconds of warning at speed scale 1
    float BulletSpeed = 3;
    engine::Prefab Bullet;

    static void DeclareFields(engine::FieldList<BulletSpawner>& f);
    void Start() override;

    // Fires the ring from where the spawner stands, shakes the camera and scores; the warning's
    // end calls it. A failure loses the rest of the ring and nothing else.
    void FireRing();

private:
    engine::Routine Release(float wait);
};
