#pragma once
// Headless test harness: boots the engine with a temporary data folder and a fixed seed, loads
// scenes, feeds touches, steps frames and reads objects. One harness at a time per process.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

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
    // Steps until the predicate holds, at most maxFrames; returns whether it held. Only for what the
    // main thread decides by itself (timers, scene changes): headless frames take no wall time, so a
    // frame count says nothing about how long another thread has had.
    template <class Pred>
    bool StepUntil(Pred pred, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }
    // Steps until the predicate holds or `deadline` of wall time has passed; for work done on another
    // thread (a decode, a check on a worker). Each frame is followed by a short sleep so the worker
    // gets the processor on a busy machine. Returns whether it held; on time-out it also says on
    // stderr how long it waited and how many frames it stepped.
    template <class Pred>
    bool StepUntil(Pred pred, std::chrono::steady_clock::duration deadline) {
        const auto start = std::chrono::steady_clock::now();
        long frames = 0;
        while (!pred()) {
            if (std::chrono::steady_clock::now() - start >= deadline) {
                if (pred()) return true;
                ReportTimeOut(deadline, frames);
                return false;
            }
            Step();
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Steps until the predicate holds, at most maxFrames of frames the main thread decides by
    // itself. Frames stepped while `waiting()` says another thread is at work (a decode, a
    // download) are followed by a short sleep and do not count: on a loaded machine such work may
    // outlast any number of frames that take no wall time. All the waiting together is bounded by
    // `deadline` of wall time.
    template <class Pred, class Waiting>
    bool StepUntil(Pred pred, int maxFrames, Waiting waiting, std::chrono::steady_clock::duration deadline) {
        std::chrono::steady_clock::duration waited{};
        long frames = 0;
        for (int counted = 0; counted < maxFrames;) {
            if (pred()) return true;
            const bool busy = waiting();
            const auto start = std::chrono::steady_clock::now();
            Step();
            ++frames;
            if (!busy) {
                ++counted;
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            waited += std::chrono::steady_clock::now() - start;
            if (waited >= deadline) {
                if (pred()) return true;
                ReportTimeOut(waited, frames);
                return false;
            }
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
    static void ReportTimeOut(std::chrono::steady_clock::duration waited, long frames);
    std::string dataDir_;
    bool ownsDataDir_ = false;
};

// How long a test waits for work on another thread before it fails: far more than the work takes on
// a loaded two-core machine under the sanitizers, and well inside ctest's time-out, so a hang fails
// the one test with a message instead of stalling the run.
inline constexpr std::chrono::seconds kWorkerDeadline{60};

// Waits, without stepping frames, until the predicate holds or `deadline` of wall time has passed;
// for threads the test itself talks to (a server, a worker of a package). Returns whether it held.
template <class Pred>
bool WaitFor(Pred pred, std::chrono::steady_clock::duration deadline = kWorkerDeadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A fresh, empty temporary folder.
std::string MakeTempDir(const std::string& prefix = "ravlune-test");

}  // namespace engine::testkit
