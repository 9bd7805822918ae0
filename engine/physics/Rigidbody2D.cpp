/*
 * Keeps a body in the physics world's list while its component is enabled and moves it when
 * integrated. Enabling and disabling both change that list first and only then refresh the
 * colliders on the object and its children, so each RefreshBody runs against the updated list.
 */
#include "engine/physics/Rigidbody2D.h"

#include <array>

#include "PhysicsWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Rigidbody2D)

namespace {
constexpr std::array<std::pair<std::string_view, int>, 3> kBodyTypes = {
    {{"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2}}};

void RefreshColliders(GameObject* go) {
    for (Collider2D* c : go->GetComponentsInChildren<Collider2D>(true)) c->RefreshBody();
}
}  // namespace

std::span<const std::pair<std::string_view, int>> EnumNames<RigidbodyType2D>::Get() { return kBodyTypes; }

void Rigidbody2D::DeclareFields(FieldList<Rigidbody2D>& f) {
    f.Add("bodyType", &Rigidbody2D::bodyType)
        .Add("velocity", &Rigidbody2D::velocity)
        .Add("gravityScale", &Rigidbody2D::gravityScale)
        .Add("drag", &Rigidbody2D::drag);
}

void Rigidbody2D::OnEnable() {
    if (gameObject()->IsTemplate()) return;
    Physics2D::Install();
    PhysicsWorld::Get().AddBody(this);
    RefreshColliders(gameObject());
}

void Rigidbody2D::OnDisable() {
    // A template is never added by OnEnable, so there is nothing to undo for it.
    if (!PhysicsWorld::Get().HasBody(this)) return;
    PhysicsWorld::Get().RemoveBody(this);
    RefreshColliders(gameObject());
}

void Rigidbody2D::Integrate(float dt, Vec2 g) {
    if (bodyType == RigidbodyType2D::Static) return;
    if (bodyType == RigidbodyType2D::Dynamic) {
        velocity += g * (gravityScale * dt);
        // Dividing keeps the factor positive for any non-negative drag: drag 2 with dt 0.5 halves
        // the velocity.
        velocity *= 1.0f / (1.0f + drag * dt);
    }
    if (velocity.x == 0 && velocity.y == 0) return;
    Vec3 p = transform().position();
    transform().SetPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z});
}

}  // namespace engine
