#pragma once
// Game time, as the loop advances it. Read anywhere on the main thread.
#include <cstdint>

namespace engine {

struct TimeState {
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1, maximumDeltaTime = 1.0f / 3.0f;
    double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
    double fixedAccumulator = 0;
    std::int64_t frameCount = 0, fixedStepCount = 0;
    bool inFixedStep = false;
    float frameDeltaTime = 0;  // the frame's scaled delta, restored after fixed steps
};

class Time {
public:
    static constexpr float kFixedDeltaTime = 1.0f / 60.0f;

    static float DeltaTime() { return s_.deltaTime; }  // scaled frame time (or fixed step inside FixedUpdate)
    static float UnscaledDeltaTime() { return s_.unscaledDeltaTime; }
    static float FixedDeltaTime() { return kFixedDeltaTime; }
    static double TimeSinceStart() { return s_.time; }  // scaled game time
    static double UnscaledTime() { return s_.unscaledTime; }
    static double RealtimeSinceStartup() { return s_.realtime; }
    static double FixedTime() { return s_.fixedTime; }
    static std::int64_t FrameCount() { return s_.frameCount; }
    static std::int64_t FixedStepCount() { return s_.fixedStepCount; }
    static float TimeScale() { return s_.timeScale; }
    static void SetTimeScale(float scale) { s_.timeScale = scale < 0 ? 0 : scale; }
    static float MaximumDeltaTime() { return s_.maximumDeltaTime; }
    static void SetMaximumDeltaTime(float v) { s_.maximumDeltaTime = v; }
    static bool InFixedStep() { return s_.inFixedStep; }

    // Loop side ------------------------------------------------------------------------------
    static TimeState& Mutable() { return s_; }
    static void Reset() { s_ = TimeState{}; }

private:
    static inline TimeState s_{};
};

}  // namespace engine
