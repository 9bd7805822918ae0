#pragma once
// Headless test harness: boots the engine with a temporary data folder and a fixed seed, loads
// scenes, feeds touches, steps frames and reads objects. One harness at a time per process.
#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace engine::testkit {

struct HarnessOptions {
    std::string resourceDir;  // the resources to load scenes from
    std::uint64_t seed = 1;
    int width = 540, height = 960;
    bool audio = true;    // a virtual audio device
    std::string dataDir;  // empty: a fresh temporary folder, removed afterwards
};

class Harness {
public:
    explicit Harness(const HarnessOptions& options);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    const std::string& DataDir() const { return dataDir_; }
    // Steps frames of 1/60 s each.
    void Step(int frames = 1);
    // Steps until the predicate holds, at most maxFrames; returns whether it held.
    template <class Pred>
    bool StepUntil(Pred pred, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }
    // Pointer input in pixels (top-left origin), as a mouse or a finger would give it.
    void PointerDown(Vec2 pixel, int pointer = 0);
    void PointerMove(Vec2 pixel, int pointer = 0);
    void PointerUp(Vec2 pixel, int pointer = 0);
    void Key(int sdlKeycode);
    void Back();

private:
    std::string dataDir_;
    bool ownsDataDir_ = false;
};

// A fresh, empty temporary folder.
std::string MakeTempDir(const std::string& prefix = "ravlune-test");

}  // namespace engine::testkit
