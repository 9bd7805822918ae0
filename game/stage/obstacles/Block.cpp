/*
 * Runs an obstacle's life as a one-way sequence driven by its height. Start adds the optional
 * extras and ties the end of the "Exit" clip to removal; physics steps then fire the triggers as
 * the block descends. A derived class that overrides Start must call this one to keep that
 * removal.
 */
#include "stage/obstacles/Block.h"

#include "core/GameContext.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "stage/anim/Animator.h"

ENGINE_REGISTER_COMPONENT(Block)

void Block::DeclareFields(engine::FieldList<Block>& f) {
    f.Add("dangerSign", &Block::dangerSign).Add("gem", &Block::gem);
}

Animator* Block::animator() const { return GetComponent<Animator>(); }

void Block::Start() {
    GameState* gm = GameContext::State();
    if (gm && gm->TutorialMode && dangerSign) {
        if (engine::GameObject* sign =
                engine::World::Instantiate(dangerSign, std::nullopt, std::nullopt, &transform()))
            sign->transform.localPosition = {0, 0.35f, 0};
    }
    if (engine::Random::Value() < kGemChance && gem) {
        for (float side : {1.5f, -1.5f}) {
            engine::GameObject* g = engine::World::Instantiate(gem, transform().position(), 0.0f);
            if (!g) continue;
            g->transform.SetParent(&transform(), true);
            g->transform.localPosition = {side, 0, 0};
            gemEntity = g;
        }
    }
    if (Animator* a = animator()) {
        // The callback holds a Ref, so it does nothing if the block is already gone.
        engine::Ref<Block> self(this);
        a->OnClipEnd("Exit", [self] {
            if (auto* b = self.Get()) b->DestroyOnAnimationEnd();
        });
    }
}

void Block::FixedUpdate() {
    float y = transform().position().y;
    // animState only rises, so each trigger fires once. A block first seen at y = -3 passes both
    // checks in one step, going from 0 to 1 to 2.
    if (y < kEntranceHeight && animState == 0) {
        animState = 1;
        if (Animator* a = animator()) a->SetTrigger("Entrance");
    }
    if (y < kExitHeight && animState == 1) {
        animState = 2;
        if (Animator* a = animator())
            a->SetTrigger("Exit");
        else
            DestroyOnAnimationEnd();  // a template without an animator still leaves the field
    }
}

void Block::DestroyOnAnimationEnd() {
    if (auto* g = gemEntity.Get()) engine::World::Destroy(g);
    engine::World::Destroy(gameObject());
}
