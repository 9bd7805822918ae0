/*
 * Slides a block sideways by easing its current speed towards a target whose sign flips at the
 * edges. OnSpawned must set the target before Start, which scales it and picks its direction.
 */
#include "stage/obstacles/MovingBlock.h"

#include <cmath>

#include "core/GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/graphics/Camera.h"
#include "stage/Stage.h"

ENGINE_REGISTER_COMPONENT(MovingBlock)

void MovingBlock::DeclareFields(engine::FieldList<MovingBlock>& f) {
    f.Inherit<Block>().Add("Speed", &MovingBlock::Speed);
}

void MovingBlock::Start() {
    Block::Start();
    // A line velocity of -4 arrives here as -2; only its size matters, as the direction is chosen
    // below.
    Speed = std::fabs(Speed) * GameContext::Run().SpeedScale;
    float middle = 0;
    if (auto* cam = engine::Camera::main()) middle = cam->ViewportToWorldPoint({0.5f, 0.5f, 0}).x;
    if (middle < transform().position().x) Speed = -Speed;  // head for the centre first
    flipState = 0;
}

void MovingBlock::OnSpawned(const SpawnInfo& info) { Speed = info.lineVelocity * 0.5f; }

void MovingBlock::Update() {
    const float dt = engine::Time::DeltaTime(), s = GameContext::Run().SpeedScale;
    transform().localPosition.x += speedBuffer * dt * s;
    float x = transform().position().x;
    // Easing carries the block past the edge for some frames; flipState stops the target from
    // flipping again on each of them.
    if ((x >= kEdge || x <= -kEdge) && flipState == 0) {
        flipState = 1;
        Speed = -Speed;
    }
    if (flipState == 1 && x > -kEdge && x < kEdge) flipState = 0;
    speedBuffer = engine::math::MoveTowards(speedBuffer, Speed, kAcceleration * dt * s);
}
