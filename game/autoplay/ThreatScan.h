#pragma once
// What the built-in player sees coming, as a player would: every harmful object on screen with
// the way it moves, and every warning on screen with the hazard it announces, from the moment
// the warning's time runs out for as long as such a hazard lasts. A warning's time is counted
// from when it was first seen, as a player counts the beats of a blinking warning.
#include <unordered_map>
#include <vector>

#include "autoplay/DodgePlanner.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

class ThreatScan {
public:
    struct Sight {
        std::vector<dodge::Threat> threats;
        bool beyondLines = false;  // anything but the blocks of safe lines (the second timeline's)
    };
    // Looks at the objects inside the box lo–hi (the view) at game time `now`.
    Sight Look(engine::Vec2 lo, engine::Vec2 hi, double now);

private:
    float Remaining(engine::Handle warning, float delay, double now);
    std::unordered_map<engine::Handle, double> firstSeen_, seenNow_;
};
