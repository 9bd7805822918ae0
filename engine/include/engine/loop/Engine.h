#pragma once
// The frame loop. One frame, in order: input -> physics steps (each: FixedUpdate, routines waiting
// for the step, the step itself and its trigger callbacks) -> Update -> routines waiting on frames
// or seconds -> LateUpdate -> drawing -> end-of-frame routines -> destruction and scene loads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Backend.h"

namespace engine {

namespace audio {
class AudioSystem;
}

// A part of the engine that takes part in the frame: physics, drawing.
class System {
public:
    virtual ~System() = default;
    virtual void AfterInput() {}            // after the frame's input is read
    virtual void FixedStep(float dt) {}     // after FixedUpdate and the step's routines
    virtual void Draw(Painter& painter) {}  // drawing, in registration order
    virtual void OnReset() {}               // the world was reset
};

struct EngineConfig {
    bool headless = false;
    int width = 540, height = 960;
    std::string dataDir;      // persistent data folder (created if missing)
    std::string resourceDir;  // the game's resources
    std::string fontPath;     // empty: resources/fonts/DejaVuSans.ttf
    std::uint64_t seed = 0;
    bool seedGiven = false;
    double headlessFrameTime = 1.0 / 60.0;
    bool audio = true;  // open an audio device (headless: a virtual one)
};

class Engine {
public:
    // Opens the back end, the audio device and the stored settings. False with a message on failure.
    static bool Init(const EngineConfig& config, std::string& error);
    static void Shutdown();
    static bool IsRunning();

    // Runs one frame. False once the application was asked to quit.
    static bool RunFrame();
    // Runs frames until quit, or until `maxFrames` frames when it is >= 0.
    static void Run(std::int64_t maxFrames = -1);
    static void Quit();

    static Backend& GetBackend();
    static HeadlessBackend* Headless();  // the headless back end, or nullptr
    // Scripted input (a built-in player, a demo): delivered after the back end's own events at
    // the next frame, in a window as headless.
    static void PushEvent(const InputEvent& event);
    static audio::AudioSystem* Audio();  // nullptr when audio is off
    static const EngineConfig& Config();

    // Draws the next frame (also headless) and writes it to a PNG file.
    static void RequestScreenshot(const std::string& path);
    static bool LastScreenshotOk();

    static void AddSystem(System* system);
    static void RemoveSystem(System* system);

    // Drops every object, scene and routine, and resets time (tests).
    static void ResetWorld();
};

}  // namespace engine
