/*
 * Waits out a delay, then has the object's Mover slide the block to x = -3 or 3. OnSpawned must
 * run before Start, which passes the delay to the coroutine.
 */
#include "stage/obstacles/GravityBlock.h"

#include "core/GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "stage/Stage.h"
#include "stage/player/Mover.h"

ENGINE_REGISTER_COMPONENT(GravityBlock)

void GravityBlock::DeclareFields(engine::FieldList<GravityBlock>& f) {
    f.Inherit<Block>().Add("DelayTime", &GravityBlock::DelayTime).Add("ToLeft", &GravityBlock::ToLeft);
}

void GravityBlock::Start() {
    Block::Start();
    float s = GameContext::Run().SpeedScale;
    // At speed scale 2, a 0.5 second delay becomes 0.25, and so does the slide.
    StartCoroutine(Fall(DelayTime / s, kFallSeconds / s));
}

void GravityBlock::OnSpawned(const SpawnInfo& info) {
    DelayTime = info.block.ForGravityBlock.DelayBeats * info.beatDuration;
    int direction = info.block.ForGravityBlock.GravityDirection;
    // A level's 1 means left and other nonzero values mean right; 0 draws the side.
    if (direction == 0) direction = engine::Random::Range(0, 2);
    ToLeft = direction == 1;
}

engine::Routine GravityBlock::Fall(float wait, float duration) {
    co_await engine::WaitForSeconds(wait);
    if (auto* m = GetComponent<Ravlune::Utils::Mover>())
        m->HorizontallyMoveTo(ToLeft ? -kSide : kSide, duration);
}
