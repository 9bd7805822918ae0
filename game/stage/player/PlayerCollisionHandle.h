#pragma once
// Every contact of an avatar goes through here and is told apart by the other object's tag:
// "Block" hurts, "SafeLine" scores, "Splitter" splits, "Bonus" is a gem. Invincibility after a
// hit is the avatar's collider switched off for 1.5 s, shown by the shield.
#include "frame/AMVC.h"

namespace engine {
class Collider2D;
}
class PlayerSkin;

class PlayerCollisionHandle : public Ravlune::AMVC::View {
    ENGINE_COMPONENT(PlayerCollisionHandle)
public:
    static constexpr float kInvincibleSeconds = 1.5f;

    bool IsMirror = false;
    engine::Ref<engine::GameObject> ShieldVisual;
    engine::Ref<PlayerSkin> skin;

    static void DeclareFields(engine::FieldList<PlayerCollisionHandle>& f);
    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

    bool Invincible() const;
    void SetInvincible(bool value);

private:
    engine::Routine Deactivate();
    void Shake(float level);
    void Burst();
};
