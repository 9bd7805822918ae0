// The burst happens when the firework's own lifetime ends (its routine), not in its removal, so a
// scene that closes while a firework climbs does not spray gems into the next one.
#include "stage/effects/BonusFirework.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody2D.h"
#include "stage/effects/StageSound.h"

ENGINE_REGISTER_COMPONENT(BonusFirework)

void BonusFirework::DeclareFields(engine::FieldList<BonusFirework>& f) {
    f.Add("gem", &BonusFirework::gem).Add("explosion", &BonusFirework::explosion);
}

void BonusFirework::Start() { StartCoroutine(Launch()); }

engine::Routine BonusFirework::Launch() {
    co_await engine::WaitForSeconds(engine::Random::Range(0.5f, 1.0f));
    lifetime = engine::Random::Range(0.7f, 1.2f);
    StageSound::Play("fx-firework-whistle");
    climbing_ = true;
    co_await engine::WaitForSeconds(lifetime);
    Explode();
}

void BonusFirework::FixedUpdate() {
    if (climbing_) transform().localPosition.y += engine::Time::DeltaTime() * kClimbSpeed;
}

void BonusFirework::Explode() {
    climbing_ = false;
    const int count = engine::Random::Range(2, 5);
    StageSound::Play("fx-firework-explode");
    const engine::Vec3 at = transform().position();
    engine::World::Instantiate(explosion, at, 0.0f);
    // The frame time of the bursting frame scales the launch, as authored (about a sixth at 60 fps).
    const float dt = engine::Time::DeltaTime();
    for (int i = 0; i < count; ++i) {
        engine::GameObject* g = engine::World::Instantiate(gem, at, 0.0f);
        if (!g) continue;
        engine::World::Destroy(g, kGemLifetime);
        auto* body = g->GetComponent<engine::Rigidbody2D>();
        if (!body) body = g->AddComponent<engine::Rigidbody2D>();
        body->bodyType = engine::RigidbodyType2D::Dynamic;
        body->gravityScale = kGemGravityScale;
        body->drag = kGemDrag;
        float x = engine::Random::Range(-30.0f, 30.0f), y = engine::Random::Range(-10.0f, 70.0f);
        body->velocity = engine::Vec2{x, y} * (dt * 10);
        ++gemsReleased_;
    }
    engine::World::Destroy(gameObject());
}
