#include "ModifierPlan.h"

#include <algorithm>
#include <cmath>

namespace levelgen {
std::vector<Modifier> PlanOwnSongModifiers() {
    struct Phase {
        int length;
        const char* type;
        int ambience, step;
        bool movable;
    };
    // 64 notes a cycle: a calm walk, a wide walk, mirrored pairs, moving blocks, a narrow walk.
    static constexpr Phase kCycle[] = {{16, "ZigZag", 2, 1, false},
                                       {16, "ZigZag", 3, 2, false},
                                       {16, "DoubleZigZag", 3, 1, false},
                                       {8, "Movable", 0, 1, true},
                                       {8, "ZigZag", 1, 1, false}};
    constexpr int kCycleNotes = 64;
    std::vector<Modifier> out;
    for (int cycle = 0; cycle * kCycleNotes < kOwnSongNotes; ++cycle) {
        // Each cycle may be a little faster than the last, up to 6.5.
        float hi = std::min(6.5f, 4.5f + 0.25f * static_cast<float>(cycle));
        int from = cycle * kCycleNotes;
        for (const Phase& p : kCycle) {
            out.push_back(
                {p.type, from, from + p.length - 1, p.ambience, p.movable, p.step, 0.02f, 4.0f, hi, "None"});
            from += p.length;
        }
    }
    out.push_back({"CameraShock", 16, kOwnSongNotes - 1, 0, false, 16, 0, 4, 4, "Medium"});
    out.push_back({"CameraShock", 32, kOwnSongNotes - 1, 0, false, kCycleNotes, 0, 4, 4, "Hard"});
    return out;
}

}  // namespace levelgen
