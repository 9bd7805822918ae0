#pragma once
// A block that slides from side to side, turning smoothly at the field's edges.
#include "stage/obstacles/Block.h"

class MovingBlock : public Block {
    ENGINE_COMPONENT(MovingBlock)
public:
    static constexpr float kEdge = 3.0f;
    static constexpr float kAcceleration = 12.0f;

    float Speed = 2;        // target sideways speed; the spawner sets half the line's velocity
    float speedBuffer = 0;  // current sideways speed
    int flipState = 0;      // 1 right after a bounce until the block is back inside

    static void DeclareFields(engine::FieldList<MovingBlock>& f);
    void Start() override;
    void Update() override;
    BlockKind Kind() const override { return BlockKind::Moving; }
    // Slides at half the speed its line scrolls.
    void OnSpawned(const SpawnInfo& info) override;
};
