/*
 * Works out where colliders lie in the world, from their fields and the transforms above them, and
 * keeps enabled ones registered with PhysicsWorld. Registration picks a list by whether
 * attachedRigidbody finds a body. In a step, WorldBounds gives a cheap circle for the first test
 * and WorldShape the exact form for the overlap test, so the circle must enclose the shape.
 */
#include <algorithm>
#include <cmath>

#include "PhysicsWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CircleCollider2D)
ENGINE_REGISTER_COMPONENT(BoxCollider2D)
ENGINE_REGISTER_COMPONENT(PolygonCollider2D)

namespace {
Vec2 Rotate(Vec2 v, float degrees) { return physics::RotateDegrees(v, degrees); }
// World placement of a local point of the collider's object.
struct Placement {
    Vec2 origin;
    float rotation;
    Vec2 scale;
    // Scale first, then rotation, then origin: local (1, 0) with scale 2, rotation 180 and origin
    // (5, 0) lands at (3, 0).
    Vec2 Apply(Vec2 local) const { return origin + Rotate({local.x * scale.x, local.y * scale.y}, rotation); }
};
// Most colliders (bullets) are roots: their local placement is their world placement. The others
// gather position, rotation and scale in one walk up the parents (the same arithmetic, in the
// same order, as Transform's position(), rotation() and lossyScale(), so the results are equal).
Placement PlacementOf(const Component& c) {
    const Transform& t = c.transform();
    const Transform* up = t.parent();
    if (!up) return {t.localPosition.xy(), t.localRotation, {t.localScale.x, t.localScale.y}};
    Vec3 p = t.localPosition, s = t.localScale;
    float r = t.localRotation;
    // Each round expresses the placement in the next parent's space. Angles add and scales
    // multiply by axis, so the skew of an uneven scale above a rotated child is not represented.
    for (; up; up = up->parent()) {
        const Vec3 ps = up->localScale;
        Vec2 turned = Rotate({p.x * ps.x, p.y * ps.y}, up->localRotation);
        p = Vec3{turned.x, turned.y, p.z * ps.z} + up->localPosition;
        r += up->localRotation;
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    return {p.xy(), r, {s.x, s.y}};
}
}  // namespace

void Collider2D::DeclareFields(FieldList<Collider2D>& f) {
    f.Add("offset", &Collider2D::offset).Add("isTrigger", &Collider2D::isTrigger);
}

// The search starts at the collider's own object, and the nearest body known to PhysicsWorld wins;
// others are passed over. Register stores the result, so a later change needs RefreshBody.
Rigidbody2D* Collider2D::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* b = t->gameObject()->GetComponent<Rigidbody2D>(); b && PhysicsWorld::Get().HasBody(b))
            return b;
    return nullptr;
}

bool Collider2D::OverlapPoint(Vec2 world) const {
    return physics::Overlap(WorldShape(), physics::WorldShape::Circle(world, 0));
}

void Collider2D::OnEnable() {
    // Templates never enter the physics lists.
    if (gameObject()->IsTemplate()) return;
    Physics2D::Install();
    PhysicsWorld::Get().Register(this);
}
void Collider2D::OnDisable() { PhysicsWorld::Get().Unregister(this); }
// After OnDisable this finds no proxy and does nothing.
void Collider2D::OnDestroy() { PhysicsWorld::Get().Unregister(this); }

// Registering again repeats the body lookup and gives a new proxy number. Pairs under the old
// number are dropped without an exit callback, and colliders still touching enter afresh in the
// next step.
void Collider2D::RefreshBody() {
    if (!proxy_) return;
    auto& w = PhysicsWorld::Get();
    w.Unregister(this);
    w.Register(this);
}

void Collider2D::WorldBounds(Vec2& center, float& radius) const {
    physics::WorldShape s = WorldShape();
    center = s.center;
    radius = s.radius;
}

void CircleCollider2D::WorldBounds(Vec2& center, float& r) const {
    if (!transform().parent()) return physics::RootCircleBounds(transform(), offset, radius, center, r);
    Placement p = PlacementOf(*this);
    center = p.Apply(offset);
    // A circle stays a circle, sized by the larger axis: radius 0.5 at scale (2, -3) gives 1.5.
    // WorldShape must use the same rule.
    r = radius * std::max(std::fabs(p.scale.x), std::fabs(p.scale.y));
}

void BoxCollider2D::WorldBounds(Vec2& center, float& r) const {
    Placement p = PlacementOf(*this);
    center = p.Apply(offset);
    // Half the diagonal, so a 3 by 4 box gives 2.5 at whatever rotation.
    r = 0.5f * Vec2{size.x * p.scale.x, size.y * p.scale.y}.Length();
}

void CircleCollider2D::DeclareFields(FieldList<CircleCollider2D>& f) {
    f.Inherit<Collider2D>().Add("radius", &CircleCollider2D::radius);
}
physics::WorldShape CircleCollider2D::WorldShape() const {
    Placement p = PlacementOf(*this);
    float s = std::max(std::fabs(p.scale.x), std::fabs(p.scale.y));
    return physics::WorldShape::Circle(p.Apply(offset), radius * s);
}

void BoxCollider2D::DeclareFields(FieldList<BoxCollider2D>& f) {
    f.Inherit<Collider2D>().Add("size", &BoxCollider2D::size);
}
physics::WorldShape BoxCollider2D::WorldShape() const {
    Placement p = PlacementOf(*this);
    // Half extents must stay positive under a mirrored, negative scale.
    Vec2 h{std::fabs(size.x * p.scale.x) * 0.5f, std::fabs(size.y * p.scale.y) * 0.5f};
    return physics::WorldShape::Box(p.Apply(offset), h, p.rotation);
}

void PolygonCollider2D::DeclareFields(FieldList<PolygonCollider2D>& f) {
    f.Inherit<Collider2D>().Add("points", &PolygonCollider2D::points);
}
physics::WorldShape PolygonCollider2D::WorldShape() const {
    Placement p = PlacementOf(*this);
    Vec2 pts[physics::kMaxVertices];
    // Points beyond kMaxVertices are ignored, which keeps the writes inside the fixed array.
    int n = std::min<int>(static_cast<int>(points.size()), physics::kMaxVertices);
    for (int i = 0; i < n; ++i) pts[i] = p.Apply(points[static_cast<std::size_t>(i)] + offset);
    return physics::WorldShape::Polygon(pts, n);
}

}  // namespace engine
