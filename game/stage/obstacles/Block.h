#pragma once
// An obstacle riding on a safe line: pops in as it enters the field, shrinks out below y = -2 and
// removes itself at the end of that exit. Now and then it brings a gem on each side.
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "stage/obstacles/BlockKind.h"
#include "stage/spawn/SpawnedObstacle.h"

class Animator;

class Block : public engine::Component, public SpawnedObstacle {
    ENGINE_COMPONENT(Block)
public:
    static constexpr float kEntranceHeight = 8.0f;
    static constexpr float kExitHeight = -2.0f;
    static constexpr float kGemChance = 0.065f;

    int animState = 0;  // 0 before the entrance, 1 after it, 2 once the exit started
    engine::Prefab dangerSign;
    engine::Prefab gem;
    engine::Ref<engine::GameObject> gemEntity;

    static void DeclareFields(engine::FieldList<Block>& f);
    void Start() override;
    void FixedUpdate() override;
    // The end of the exit animation: removes the gems and the block.
    void DestroyOnAnimationEnd();
    // The kind a level names this block by (its TypeIndex).
    virtual BlockKind Kind() const { return BlockKind::Plain; }
    // A plain block needs nothing of its spawn.
    void OnSpawned(const SpawnInfo&) override {}

protected:
    Animator* animator() const;
};
