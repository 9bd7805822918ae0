/*
 * Start picks the bullet, fits the animator to the speed scale and starts the timed Release, which
 * fires the ring and then removes the warning. FireRing uses the spawner's own rotation as the
 * running heading of the ring.
 */
#include "stage/bullets/BulletSpawner.h"

#include <exception>

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "stage/bullets/BeginnerRules.h"
#include "stage/bullets/Bullet.h"
#include "stage/bullets/HazardRelease.h"

ENGINE_REGISTER_COMPONENT(BulletSpawner)

void BulletSpawner::DeclareFields(engine::FieldList<BulletSpawner>& f) {
    f.Add("NumberOfBullets", &BulletSpawner::NumberOfBullets)
        .Add("DeltaAngles", &BulletSpawner::DeltaAngles)
        .Add("DelayTime", &BulletSpawner::DelayTime)
        .Add("BulletSpeed", &BulletSpawner::BulletSpeed)
        .Add("Bullet", &BulletSpawner::Bullet);
}

void BulletSpawner::Start() {
    Bullet = BeginnerBullet(Bullet, PlayerProgression());
    MatchAnimatorToSpeed(*gameObject());
    StartCoroutine(Release(DelayTime / GameContext::Run().SpeedScale));
}

// The ring is fired when the warning's time is up rather than in its removal, so a scene that
// closes early leaves no bullets behind.
engine::Routine BulletSpawner::Release(float wait) {
    co_await engine::WaitForSeconds(wait);
    FireRing();
    engine::World::Destroy(gameObject());
}

void BulletSpawner::FireRing() {
    try {
        engine::Transform& t = transform();
        // Added to the current rotation, so a second call would start from a heading already
        // turned by DeltaAngles.
        t.SetRotation(t.rotation() + DeltaAngles);
        const int n = NumberOfBullets;
        for (int i = 0; i < n; ++i) {
            engine::GameObject* copy = engine::World::Instantiate(Bullet, t.position(), t.rotation());
            if (!copy) break;  // no template: nothing to fire
            // Passed on unscaled, since the bullet applies the speed scale as it moves.
            if (auto* b = copy->GetComponent<::Bullet>()) b->Speed = BulletSpeed;
            // Eight bullets stand 45 degrees apart. With a count of zero the loop body never runs,
            // so nothing is divided by zero.
            t.SetRotation(t.rotation() + 360.0f / static_cast<float>(n));
        }
        // Inside the try: an exception skips the shake and the point, while a missing template
        // only leaves the loop and still scores.
        ShakeCameraAndScore();
    } catch (const std::exception& e) {
        engine::log::Warning(std::string("Bullet ring failed: ") + e.what());
    }
}
