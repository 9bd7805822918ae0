#pragma once
// What a run asked of the player: how often the avatar had to set off (moves per minute) and how
// narrowly the blocks of the main timeline went past it (the closest calls). Read from the avatar
// and the blocks every frame, whoever steers.
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace Ravlune::Player {
class PrimaryControl;
}

struct WorkTotals {
    int moves = 0;
    double seconds = 0;  // of the run, while the avatar was on the field
    float closest = -1;  // least room to spare of a block that went past; -1: none went past
    int closeCalls = 0;  // blocks that went past with less than WorkMeter::kCloseCall to spare
    int passed = 0;      // blocks that went past without touching
    double MovesPerMinute() const { return seconds > 0 ? moves * 60.0 / seconds : 0; }
};

class WorkMeter : public engine::Component {
    ENGINE_COMPONENT(WorkMeter)
public:
    // A block of the main timeline touches the avatar when their centres are closer than this
    // sideways (half a block, 0.25, and the avatar's radius, 0.15).
    static constexpr float kTouch = 0.4f;
    // A block passing with less than this to spare is a close call.
    static constexpr float kCloseCall = 0.25f;
    // The avatar has set off once it has gone this far (half a lane) in one go.
    static constexpr float kMoveDistance = 0.3f;

    static const WorkTotals& Measured() { return totals_; }
    static void Clear() { totals_ = WorkTotals{}; }

    void LateUpdate() override;

private:
    engine::Ref<Ravlune::Player::PrimaryControl> avatar_;
    std::unordered_map<engine::Handle, float> above_;  // blocks above the avatar: their last y
    engine::Vec2 last_{};
    bool seen_ = false;
    float travelled_ = 0;  // in the current move
    int restFrames_ = 0;
    bool counted_ = false;  // the current move has been counted
    static inline WorkTotals totals_{};
};
