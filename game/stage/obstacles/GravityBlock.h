#pragma once
// A block that falls to one side of the field DelayTime seconds after it starts.
#include "stage/obstacles/Block.h"

class GravityBlock : public Block {
    ENGINE_COMPONENT(GravityBlock)
public:
    static constexpr float kSide = 3.0f;
    static constexpr float kFallSeconds = 0.5f;

    float DelayTime = 0.5f;
    bool ToLeft = false;

    static void DeclareFields(engine::FieldList<GravityBlock>& f);
    void Start() override;
    BlockKind Kind() const override { return BlockKind::Gravity; }
    // The delay is the level's beats at the run's tempo; the side is the level's, else a coin toss.
    void OnSpawned(const SpawnInfo& info) override;

private:
    engine::Routine Fall(float wait, float duration);
};
