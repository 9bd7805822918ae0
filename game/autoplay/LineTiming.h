#pragma once
// Measures, for every safe line, the music position at the moment the line crosses the beat line
// minus the time of the note it stands for: how late (positive) or early each line arrives.
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"

class BeatsController;

class LineTiming : public engine::Component {
    ENGINE_COMPONENT(LineTiming)
public:
    void LateUpdate() override;

    struct Sample {
        int index;
        float error;  // seconds; music position at the crossing minus the note's time
    };
    static const std::vector<Sample>& Samples() { return samples_; }
    static void Clear() { samples_.clear(); }
    static float MaxAbsError();
    static float MeanAbsError();
    static float MeanError();  // signed: positive when lines arrive late

private:
    struct Track {
        float y;
        float music;
    };
    engine::Ref<BeatsController> beats_;
    std::unordered_map<engine::Handle, Track> previous_;
    static inline std::vector<Sample> samples_;
};
