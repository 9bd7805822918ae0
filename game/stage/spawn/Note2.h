#pragma once
// One note of the second timeline: when the second beat scheduler releases it, it creates the
// spawners its template carries (circle field, bullet ring, laser, bullet field) at Position and
// hands them its settings, every duration turned from beats into seconds. Released PreparingTime
// beats early, so the spawners' warnings end on the note's beat.
#include <stdexcept>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"

class Note2 : public engine::Component {
    ENGINE_COMPONENT(Note2)
public:
    float Order = 0;          // beats
    float PreparingTime = 0;  // beats from the release to the moment the obstacle acts
    engine::Prefab ThingToSpawn;
    engine::Vec2 Position;
    bool SwitchOn = false;  // switches vertical movement on, and is never held back

    // Circle field.
    int NumberOfCircles = 3;
    float MinScale = 1, MaxScale = 1;
    engine::Prefab CircleSpawner;
    bool RandomPosition = true;
    std::vector<engine::Vec2> Positions;

    // Bullet ring (BulletSpeed and Bullet are shared with the bullet field).
    int NumberOfBullets = 8;
    float DeltaAngles = 0;
    float BulletSpeed = 3;
    engine::Prefab Bullet;

    // Laser.
    float Angles = 0;  // degrees
    engine::Prefab Laser;

    // Bullet field; SpawnRate and Lifetime in beats.
    int Number = 1;
    float SpawnRate = 1;
    float MinAngle = 0, MaxAngle = 360;
    engine::Vec2 MinBound{-3, -6}, MaxBound{3, 6};
    float Lifetime = 4;

    // Trail of a bullet field that carries a trail spawner; DeltaDuration in beats.
    engine::Prefab Trail;
    float DeltaDuration = 0.5f;

    static void DeclareFields(engine::FieldList<Note2>& f);

    // Creates this note's spawners; beatDuration is seconds per beat.
    void Spawn(float beatDuration);

    // Orders notes by Order: negative, zero or positive. Anything but a Note2 (or nothing) throws
    // std::invalid_argument("obj is not a Note2").
    int CompareTo(const engine::Component* other) const;

private:
    bool Held() const;
    // A beginner's big laser became the first obstacle: its own small laser goes with it, so the
    // warning shows the laser that comes.
    bool bigLaserReplaced_ = false;
};
