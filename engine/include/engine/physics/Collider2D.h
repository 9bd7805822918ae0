#pragma once
// 2D trigger colliders. A collider reports overlaps (OnTriggerEnter2D / OnTriggerExit2D on the
// components of both objects) when one side belongs to a Rigidbody2D (on its object or a parent).
// Colliders without a body never test against each other, so thousands of bullets cost one
// bounds check each per body. Switching a collider off (or its object) drops its pairs at once;
// switched on again it starts fresh, so a still-overlapping partner enters again.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/physics/Shapes.h"

namespace engine {

class Rigidbody2D;

class Collider2D : public Component {
public:
    Vec2 offset;            // local offset of the shape from the object's origin
    bool isTrigger = true;  // every collider of this engine is a trigger; kept for scenes

    static void DeclareFields(FieldList<Collider2D>& f);

    // The body this collider moves with (its object's or a parent's), or nullptr.
    Rigidbody2D* attachedRigidbody() const;
    // The shape in world space, from the transform's world position, rotation and scale.
    virtual physics::WorldShape WorldShape() const = 0;
    // A circle around the shape in world space, cheaper than the shape (the step's first test).
    virtual void WorldBounds(Vec2& center, float& radius) const;
    // True when the bounding circle is the shape itself (circles).
    virtual bool BoundsAreShape() const { return false; }
    // Whether a world point lies inside (or on) the shape.
    bool OverlapPoint(Vec2 world) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Physics side --------------------------------------------------------------------------
    std::uint32_t proxy() const { return proxy_; }  // 0 while not registered
    void RefreshBody();                             // the body under or above it changed

private:
    friend class PhysicsWorld;
    std::uint32_t proxy_ = 0;
    int slot_ = -1;
    bool onBodyList_ = false;
    Handle body_{};
};

class CircleCollider2D : public Collider2D {
    ENGINE_COMPONENT(CircleCollider2D)
public:
    float radius = 0.5f;
    static void DeclareFields(FieldList<CircleCollider2D>& f);
    physics::WorldShape WorldShape() const override;
    void WorldBounds(Vec2& center, float& radius) const override;
    bool BoundsAreShape() const override { return true; }
};

// A rectangle of `size` centred on the offset, turned and scaled with the object.
class BoxCollider2D : public Collider2D {
    ENGINE_COMPONENT(BoxCollider2D)
public:
    Vec2 size{1, 1};
    static void DeclareFields(FieldList<BoxCollider2D>& f);
    physics::WorldShape WorldShape() const override;
    void WorldBounds(Vec2& center, float& radius) const override;
};

// A convex polygon of at most eight local points (extra points are ignored).
class PolygonCollider2D : public Collider2D {
    ENGINE_COMPONENT(PolygonCollider2D)
public:
    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}};
    static void DeclareFields(FieldList<PolygonCollider2D>& f);
    physics::WorldShape WorldShape() const override;
};

}  // namespace engine
