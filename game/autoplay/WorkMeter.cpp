/*
 * Measures the avatar's travel and the safe-line blocks that go past it, adding both to totals
 * shared by the class. LateUpdate compares this frame's positions with those kept from the last
 * one; without an avatar it drops them, but the totals stay until Clear.
 */
#include "autoplay/WorkMeter.h"

#include <cmath>

#include "autoplay/SceneLookup.h"
#include "engine/core/Time.h"
#include "stage/obstacles/SafeLine.h"
#include "stage/player/PlayerControl.h"

ENGINE_REGISTER_COMPONENT(WorkMeter)

void WorkMeter::LateUpdate() {
    auto* avatar = FindKept(avatar_);
    if (!avatar) {
        seen_ = false;
        above_.clear();
        return;
    }
    const engine::Vec2 me = avatar->transform().position().xy();
    totals_.seconds += engine::Time::DeltaTime();
    if (seen_) {
        const float step = std::hypot(me.x - last_.x, me.y - last_.y);
        // A pause of a few frames ends a move; the next travel is a new one.
        if (step > 0.004f) {
            restFrames_ = 0;
            travelled_ += step;
        } else if (++restFrames_ > 6) {
            // Reached on the seventh still frame in a row; a shorter pause keeps the distance
            // gathered so far.
            travelled_ = 0;
            counted_ = false;
        }
        // At 0.2 a frame the move counts on its second frame, and counted_ keeps the rest of it
        // from counting again.
        if (!counted_ && travelled_ >= kMoveDistance) {
            counted_ = true;
            ++totals_.moves;
        }
    }
    last_ = me;
    seen_ = true;

    // Blocks riding a safe line, as they cross the avatar's height.
    std::unordered_map<engine::Handle, float> above;
    for (engine::GameObject* block : engine::World::FindGameObjectsWithTag("Block")) {
        engine::Transform* up = block->transform.parent();
        if (!up || !up->gameObject()->GetComponent<SafeLine>()) continue;
        const engine::Vec3 p = block->transform.position();
        auto it = above_.find(block->handle());
        if (p.y > me.y) {
            above[block->handle()] = p.y;
        } else if (it != above_.end()) {
            // A block 0.6 to the side leaves 0.2, a pass and a close call; zero or less is a touch
            // and adds nothing.
            const float room = std::fabs(p.x - me.x) - kTouch;
            if (room > 0) {
                ++totals_.passed;
                if (totals_.closest < 0 || room < totals_.closest) totals_.closest = room;
                if (room < kCloseCall) ++totals_.closeCalls;
            }
        }
    }
    above_ = std::move(above);
}
