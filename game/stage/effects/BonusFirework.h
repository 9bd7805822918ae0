#pragma once
// A firework of bonus time: waits a moment, climbs whistling, and bursts into two to four gems
// that fly out mostly upward and sink back under gravity with drag.
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"

class BonusFirework : public engine::Component {
    ENGINE_COMPONENT(BonusFirework)
public:
    static constexpr float kClimbSpeed = 11;
    static constexpr float kGemLifetime = 10;
    static constexpr float kGemGravityScale = 0.7f;
    static constexpr float kGemDrag = 2.8f;

    float lifetime = 1;
    engine::Prefab gem;
    engine::Prefab explosion;

    static void DeclareFields(engine::FieldList<BonusFirework>& f);
    void Start() override;
    void FixedUpdate() override;
    bool Climbing() const { return climbing_; }
    int GemsReleased() const { return gemsReleased_; }

private:
    engine::Routine Launch();
    void Explode();
    bool climbing_ = false;
    int gemsReleased_ = 0;
};
