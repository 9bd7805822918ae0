#pragma once
// How far the avatar can get between two lines, from the movement code and the stage's geometry.
// The avatar glides toward the finger's target point, closing `kFollow` of the distance per second
// (a first-order follow): behind a finger dragging at speed v it trails by v / kFollow and settles
// exponentially once the finger stops. Nothing else in the movement limits it, so its top speed is
// the finger's; the drag speed below is a brisk, ordinary drag, not a flick.
#include <algorithm>
#include <cmath>

#include "stage/player/PlayerControl.h"

namespace Ravlune::Automation {

struct AvatarReach {
    float laneSpacing = 0.6f;  // world units between the spawner's lane points (lanes 1 to 9)
    float hitHalfSize = 0.4f;  // half a block's collider (0.25) + the avatar's radius (0.15)
    float dragSpeed = 12.0f;   // world units a second: 800 px/s on a 540 px wide view
    float followRate = Ravlune::Player::PlayerControl::kFollow;
    float settleTolerance = 0.1f;  // half the room a lane centre leaves beside a block (0.6 - 0.4)
    float inputDelay = 2.0f / 60;  // a drag moves the target on the next physics step, the avatar a frame on
    float travel = 9.5f;           // a line's way from where it appears (8.5) to the beat line (-1)
    // A lane beside a block leaves the avatar 0.2 units either way (13 px of a 540 px view): too
    // fine to hold with a finger. A lane counts as open only with no block within this many lanes.
    int roomLanes = 1;
    // Rows closer than this (world units) are read and dodged as one pattern: the avatar keeps a
    // lane open through all of them, rather than threading between them; a moving block counts
    // every lane it slides through over this stretch above the avatar.
    float readAhead = 3.4f;

    // Seconds for the avatar to move `distance` world units and settle within the tolerance.
    float MoveTime(float distance) const {
        if (distance <= 0) return 0;
        float trail = std::min(distance, dragSpeed / followRate);
        float settle = trail > settleTolerance ? std::log(trail / settleTolerance) / followRate : 0.0f;
        return inputDelay + distance / dragSpeed + settle;
    }

    // The most lanes the avatar can cross in `seconds`.
    int LanesWithin(float seconds) const {
        int lanes = 0;
        while (lanes < 8 && MoveTime(static_cast<float>(lanes + 1) * laneSpacing) <= seconds) ++lanes;
        return lanes;
    }

    // Seconds a row moving at `lineSpeed` (world units a second) overlaps the avatar, either side of
    // the moment it crosses the beat line.
    float HalfWindow(float lineSpeed) const { return lineSpeed > 0 ? hitHalfSize / lineSpeed : 0.0f; }

    // Whether rows crossing at `a` and `b` seconds (speeds in world units a second) are read as one.
    bool ReadTogether(float a, float b, float speedA, float speedB) const {
        return std::fabs(b - a) * std::max(speedA, speedB) < readAhead;
    }
};

}  // namespace Ravlune::Automation
