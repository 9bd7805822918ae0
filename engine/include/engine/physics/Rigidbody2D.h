#pragma once
// A moving body: the avatars (kinematic, placed by their controllers) and the firework gems
// (dynamic, with gravity scale and linear drag). Colliders on its object and its children move
// with it and are the ones that look for trigger partners.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

class Rigidbody2D : public Component {
    ENGINE_COMPONENT(Rigidbody2D)
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    Vec2 velocity;           // world units per second
    float gravityScale = 1;  // multiplies the world's gravity (dynamic bodies)
    float drag = 0;          // linear drag: v /= 1 + drag * dt each step

    static void DeclareFields(FieldList<Rigidbody2D>& f);

    void OnEnable() override;
    void OnDisable() override;
    // One step of motion (the physics system calls it; tests may too).
    void Integrate(float dt, Vec2 gravity);
};

template <>
struct EnumNames<RigidbodyType2D> {
    static std::span<const std::pair<std::string_view, int>> Get();
};

}  // namespace engine
