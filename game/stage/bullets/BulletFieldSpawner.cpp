/*
 * Start swaps the bullet for beginners and launches Begin, which waits one physics step, starts
 * the endless Volleys loop and schedules the object's removal. Each round of the loop calls
 * FireVolley and then waits by the speed scale of that moment.
 */
#include "stage/bullets/BulletFieldSpawner.h"

#include <exception>

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "stage/bullets/BeginnerRules.h"
#include "stage/bullets/Bullet.h"
#include "stage/bullets/HazardRelease.h"

ENGINE_REGISTER_COMPONENT(BulletFieldSpawner)

void BulletFieldSpawner::DeclareFields(engine::FieldList<BulletFieldSpawner>& f) {
    f.Add("BulletSpeed", &BulletFieldSpawner::BulletSpeed)
        .Add("SpawnRate", &BulletFieldSpawner::SpawnRate)
        .Add("Number", &BulletFieldSpawner::Number)
        .Add("MinAngle", &BulletFieldSpawner::MinAngle)
        .Add("MaxAngle", &BulletFieldSpawner::MaxAngle)
        .Add("Bullet", &BulletFieldSpawner::Bullet)
        .Add("MinBound", &BulletFieldSpawner::MinBound)
        .Add("MaxBound", &BulletFieldSpawner::MaxBound)
        .Add("Lifetime", &BulletFieldSpawner::Lifetime);
}

void BulletFieldSpawner::Start() {
    Bullet = BeginnerBullet(Bullet, PlayerProgression());
    StartCoroutine(Begin());
}

engine::Routine BulletFieldSpawner::Begin() {
    co_await engine::WaitForFixedUpdate();
    StartCoroutine(Volleys());
    // The volley loop has no exit of its own and relies on this removal. The scale is read once
    // here: Lifetime 1 at scale 2 gives half a second.
    engine::World::Destroy(gameObject(), Lifetime / GameContext::Run().SpeedScale);
}

engine::Routine BulletFieldSpawner::Volleys() {
    for (;;) {
        FireVolley();
        // A zero rate would fire without end inside one frame; one frame is the floor.
        float wait = SpawnRate / GameContext::Run().SpeedScale;
        if (wait > 0)
            co_await engine::WaitForSeconds(wait);
        else
            co_await engine::NextFrame();
    }
}

void BulletFieldSpawner::FireVolley() {
    using engine::Random;
    // At scale 2 a BulletSpeed of 3 is stored as 6, and the bullet's own step doubles it again to
    // 12 units per second.
    const float scale = GameContext::Run().SpeedScale;
    // A throw costs the rest of this volley but does not reach the loop, so later volleys still
    // come.
    try {
        engine::Transform& t = transform();
        for (int i = 0; i < Number; ++i) {
            float x = Random::Range(MinBound.x, MaxBound.x);
            float y = Random::Range(MinBound.y, MaxBound.y);
            // The spawner turns itself to hold the random heading that the copy then takes; its
            // own position stays out of it.
            t.SetRotation(Random::Range(MinAngle, MaxAngle));
            engine::GameObject* copy =
                engine::World::Instantiate(Bullet, engine::Vec3{x, y, 0}, t.rotation());
            if (!copy) break;
            // Scaled here and again in the bullet's own motion: field bullets speed up twice.
            if (auto* b = copy->GetComponent<::Bullet>()) b->Speed = BulletSpeed * scale;
        }
    } catch (const std::exception& e) {
        engine::log::Warning(std::string("Bullet volley failed: ") + e.what());
    }
    // Runs once per volley, whatever Number is, and also after a volley that broke off or failed.
    ShakeCameraAndScore();
}
