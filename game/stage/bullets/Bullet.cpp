/*
 * Moves the bullet in the physics step, reading the speed scale anew each time, so a change also
 * reaches bullets already flying.
 */
#include "stage/bullets/Bullet.h"

#include "core/GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

ENGINE_REGISTER_COMPONENT(Bullet)

void Bullet::DeclareFields(engine::FieldList<Bullet>& f) { f.Add("Speed", &Bullet::Speed); }

void Bullet::FixedUpdate() {
    engine::Transform& t = transform();
    t.Translate(t.up() * (Speed * engine::Time::kFixedDeltaTime * GameContext::Run().SpeedScale));
}
