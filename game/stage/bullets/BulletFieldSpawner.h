#pragma once
// For Lifetime / speed scale seconds, fires a volley of Number bullets every SpawnRate / speed
// scale seconds, each from a random point of the world rectangle MinBound–MaxBound with a random
// heading in [MinAngle, MaxAngle]. The first volley comes one physics step after the start.
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "frame/AMVC.h"

class BulletFieldSpawner : public Ravlune::AMVC::View {
    ENGINE_COMPONENT(BulletFieldSpawner)
public:
    float BulletSpeed = 3;
    float SpawnRate = 0.5f;  // seconds between volleys at speed scale 1
    int Number = 1;
    float MinAngle = 0, MaxAngle = 360;  // degrees
    engine::Prefab Bullet;
    engine::Vec2 MinBound{-3, -6}, MaxBound{3, 6};
    float Lifetime = 1;  // seconds at speed scale 1

    static void DeclareFields(engine::FieldList<BulletFieldSpawner>& f);
    void Start() override;

private:
    engine::Routine Begin();
    engine::Routine Volleys();
    void FireVolley();
};
