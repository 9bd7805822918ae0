#include "stage/obstacles/GravityBlock.h"

#include "core/GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "gameplay/GameplayController.h"
#include "stage/player/Mover.h"

ENGINE_REGISTER_COMPONENT(GravityBlock)

void GravityBlock::DeclareFields(engine::FieldList<GravityBlock>& f) {
    f.Inherit<Block>().Add("DelayTime", &GravityBlock::DelayTime).Add("ToLeft", &GravityBlock::ToLeft);
}

void GravityBlock::Start() {
    Block::Start();
    float s = GameContext::Run().SpeedScale;
    StartCoroutine(Fall(DelayTime / s, kFallSeconds / s));
}

engine::Routine GravityBlock::Fall(float wait, float duration) {
    co_await engine::WaitForSeconds(wait);
    if (auto* m = GetComponent<Ravlune::Utils::Mover>())
        m->HorizontallyMoveTo(ToLeft ? -kSide : kSide, duration);
}
