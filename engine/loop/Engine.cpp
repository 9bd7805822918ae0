/*
 * Boots the engine, runs its frames and takes it down again, with all state in one EngineState
 * held by the Context. Init must succeed before RunFrame does any work. Each frame passes input to
 * the systems, advances the clocks, runs the fixed steps that are due, updates objects, draws, and
 * last handles destroys and scene changes. Systems are called in the order they were added. A
 * headless run takes the same path but with a fixed frame time and no sleeping.
 */
#include "engine/loop/Engine.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine {

namespace detail {
void ResumeFixedStep();
void ResumeFrame();
void ResumeEndOfFrame();
}  // namespace detail

namespace {

struct EngineState {
    bool running = false;
    bool quit = false;
    EngineConfig config;
    std::unique_ptr<Backend> backend;
    // Points into backend and is null with a window; the timing functions use it as the headless
    // switch.
    HeadlessBackend* headless = nullptr;
    std::unique_ptr<audio::AudioSystem> audio;
    bool audioIsDevice = false;  // a real device: its clock disciplines game time
    std::vector<System*> systems;
    std::vector<InputEvent> events;
    std::vector<InputEvent> injected;  // scripted input for the next frame, on any back end
    // Non-empty while a picture is wanted; cleared once a drawn frame has tried to save it.
    std::string screenshotPath;
    bool screenshotOk = false;
    std::chrono::steady_clock::time_point start;
    double lastReal = 0;
    double lastClock = 0;
    bool paused = false;
};

EngineState& E() { return Context::Part<EngineState>(); }

double SystemSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - E().start).count();
}

// How much time this frame covers: fixed when headless; otherwise measured, disciplined to the
// audio clock while a device plays, and bounded so a stall does not fire a burst of steps.
double NextFrameDelta() {
    auto& e = E();
    if (e.headless) return e.config.headlessFrameTime;
    double now = SystemSeconds();
    double clock = e.audio && e.audioIsDevice ? e.audio->DisciplinedTime(now) : now;
    // lastClock starts at 0 in Init, so the first measured frame covers the time since then. The
    // clamp to zero keeps a clock that steps back from running the game backwards; the upper bound
    // is applied in RunFrame.
    double delta = clock - e.lastClock;
    e.lastClock = clock;
    e.lastReal = now;
    return std::max(0.0, delta);
}

void PaceFrame(double frameStartReal) {
    auto& e = E();
    if (e.headless) return;
    int fps = Platform::TargetFrameRate();
    if (fps <= 0) return;
    double target = 1.0 / fps;
    double elapsed = SystemSeconds() - frameStartReal;
    // vsync usually paces already; sleep only what is clearly left over.
    if (elapsed < target - 0.002)
        std::this_thread::sleep_for(std::chrono::duration<double>(target - elapsed - 0.001));
}

}  // namespace

// The order matters: the resource root is set before the default font path is built from it, and
// the data folder exists before Settings opens it. running is set last, so after a failed Init on
// a fresh context RunFrame just returns false.
bool Engine::Init(const EngineConfig& config, std::string& error) {
    auto& e = E();
    e.config = config;
    e.quit = false;
    e.injected.clear();  // scripted input of an earlier run is not delivered to this one
    e.start = std::chrono::steady_clock::now();
    e.lastClock = e.lastReal = 0;
    Time::Reset();
    Input::Reset();
    if (!config.resourceDir.empty()) Resources::SetRoot(config.resourceDir);
    std::string dataDir = config.dataDir.empty() ? Platform::DefaultDataPath() : config.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        error = "Cannot create the data folder " + dataDir + ": " + ec.message();
        return false;
    }
    Platform::SetPersistentDataPath(dataDir);
    Platform::SetHeadless(config.headless);
    Settings::Open(dataDir);
    Random::InitState(config.seedGiven ? config.seed
                                       : static_cast<std::uint64_t>(
                                             std::chrono::system_clock::now().time_since_epoch().count()));

    BackendOptions opts;
    opts.width = config.width;
    opts.height = config.height;
    opts.fontPath = config.fontPath.empty() ? Resources::Root() + "/fonts/DejaVuSans.ttf" : config.fontPath;
    if (config.headless) {
        auto h = std::make_unique<HeadlessBackend>(opts);
        e.headless = h.get();
        e.backend = std::move(h);
    } else {
        e.backend = CreateWindowBackend(opts, error);
        e.headless = nullptr;
        if (!e.backend) return false;
    }
    Platform::SetScreenSize(e.backend->ScreenWidth(), e.backend->ScreenHeight());
    Backend* b = e.backend.get();
    // The hooks hold a plain pointer to the backend, so they may be called only while it lives.
    Platform::SetDeviceHooks([b](int ms) { b->Vibrate(ms); },
                             [b](const std::string& url) { return b->OpenUrl(url); });

    e.audioIsDevice = false;
    if (config.audio) {
        if (config.headless) {
            e.audio = audio::AudioSystem::CreateVirtual();
        } else {
            std::string aerr;
            e.audio = audio::AudioSystem::CreateDevice(aerr);
            // Set before the fallback below, so a virtual replacement counts as no device and
            // RunFrame advances it.
            e.audioIsDevice = e.audio != nullptr;
            if (!e.audio) {
                log::Warning("No audio device (" + aerr + "); the game runs without sound");
                e.audio = audio::AudioSystem::CreateVirtual();
            }
        }
    }
    e.running = true;
    return true;
}

// The world goes first, while systems, audio and backend still exist for objects to use as they
// are torn down. Settings are saved after that, so changes made during the teardown are kept. The
// reference e is dead once the context is reset.
void Engine::Shutdown() {
    auto& e = E();
    World::Reset();
    for (System* s : e.systems) s->OnReset();
    Settings::Save();
    e.audio.reset();
    e.backend.reset();
    // The rest goes with the context, in its defined order: the next Init starts from a clean engine.
    Context::Reset();
}

bool Engine::IsRunning() { return E().running; }

// Delivered by the next RunFrame, after the backend's own events. An event pushed from game code
// during a frame waits for the following one.
void Engine::PushEvent(const InputEvent& event) { E().injected.push_back(event); }

// Returns false when not running or when quitting. A quit raised during the frame still lets that
// frame finish.
bool Engine::RunFrame() {
    auto& e = E();
    if (!e.running || e.quit) return false;
    double frameStartReal = SystemSeconds();

    // Input.
    e.events.clear();
    e.backend->PollEvents(e.events);
    e.events.insert(e.events.end(), e.injected.begin(), e.injected.end());
    e.injected.clear();
    for (auto& ev : e.events) {
        if (ev.kind == InputEvent::Kind::Quit) e.quit = true;
        // Applied before Input::BeginFrame, so pointer positions are flipped with the new height.
        if (ev.kind == InputEvent::Kind::Resized)
            Platform::SetScreenSize(static_cast<int>(ev.position.x), static_cast<int>(ev.position.y));
        if (ev.kind == InputEvent::Kind::Pause || ev.kind == InputEvent::Kind::Resume) {
            bool pause = ev.kind == InputEvent::Kind::Pause;
            // Only a change is passed on, so a repeated Pause event neither pauses the audio nor
            // tells the objects twice.
            if (pause != e.paused) {
                e.paused = pause;
                if (e.audio) e.audio->SetPaused(pause);
                World::BroadcastApplicationPause(pause);
            }
        }
    }
    Input::BeginFrame(e.events, Platform::ScreenHeight());
    for (System* s : e.systems) s->AfterInput();

    // Time.
    TimeState& t = Time::Mutable();
    double realDelta = NextFrameDelta();
    // After a stall of 2 s game time moves on by maximumDeltaTime at most, while realtime and the
    // virtual audio get the full 2 s.
    double unscaled = std::min<double>(realDelta, t.maximumDeltaTime);
    t.frameCount += 1;
    t.realtime += e.headless ? realDelta : realDelta;
    t.unscaledDeltaTime = static_cast<float>(unscaled);
    t.unscaledTime += unscaled;
    double scaled = unscaled * t.timeScale;
    t.deltaTime = static_cast<float>(scaled);
    t.time += scaled;
    // Without a device the virtual one is advanced by the loop, so the music keeps its place silently.
    if (e.audio && !e.audioIsDevice) e.audio->AdvanceVirtual(realDelta);

    // Physics steps: as many fixed steps as game time has passed.
    World::RunPendingStarts();
    const double step = Time::kFixedDeltaTime;
    // With game time 2.5 steps ahead, two steps run and the half is left for later frames. The
    // small tolerance keeps rounding in the sums from putting off a step that is due now.
    while (t.fixedTime + step <= t.time + 1e-7) {
        t.fixedTime += step;
        t.fixedStepCount += 1;
        t.inFixedStep = true;
        // Code run inside a step reads the step length as deltaTime; the frame's own value is put
        // back after the loop.
        t.deltaTime = Time::kFixedDeltaTime;
        World::RunFixedUpdate();
        detail::ResumeFixedStep();
        for (System* s : e.systems) s->FixedStep(Time::kFixedDeltaTime);
        t.inFixedStep = false;
        World::RunPendingStarts();
    }
    t.deltaTime = static_cast<float>(scaled);

    World::RunUpdate();
    detail::ResumeFrame();
    World::RunLateUpdate();

    // Drawing.
    if (!e.screenshotPath.empty()) e.backend->RequestPicture();
    // Without a painter nothing is drawn and a wanted screenshot stays pending for a later frame.
    if (Painter* painter = e.backend->BeginFrame()) {
        for (System* s : e.systems) s->Draw(*painter);
        if (!e.screenshotPath.empty()) {
            e.screenshotOk = painter->SavePng(e.screenshotPath);
            if (e.screenshotOk)
                log::Info("Screenshot written to " + e.screenshotPath);
            else
                log::Error("Screenshot could not be written to " + e.screenshotPath);
            e.screenshotPath.clear();
        }
        e.backend->EndFrame();
    }
    detail::ResumeEndOfFrame();

    // Left until after drawing and the end-of-frame resumes, so the frame's earlier stages finish
    // before destroys and scene changes are processed.
    World::ProcessDestroys();
    SceneManager::ProcessPending();
    PaceFrame(frameStartReal);
    return !e.quit;
}

// A negative maxFrames means no limit; zero runs no frame.
void Engine::Run(std::int64_t maxFrames) {
    std::int64_t n = 0;
    while ((maxFrames < 0 || n < maxFrames) && RunFrame()) ++n;
}

void Engine::Quit() { E().quit = true; }
// Needs a successful Init, as the pointer is dereferenced unchecked. Audio() below may return
// null, when the configuration turned audio off.
Backend& Engine::GetBackend() { return *E().backend; }
HeadlessBackend* Engine::Headless() { return E().headless; }
audio::AudioSystem* Engine::Audio() { return E().audio.get(); }
const EngineConfig& Engine::Config() { return E().config; }
// A second request before the next drawn frame replaces the first. LastScreenshotOk keeps the
// previous result until the new attempt is made.
void Engine::RequestScreenshot(const std::string& path) { E().screenshotPath = path; }
bool Engine::LastScreenshotOk() { return E().screenshotOk; }

// Adding a system twice has no effect, which lets each collider call Physics2D::Install when
// enabled. The list does not own its systems, and a new one must not be added from inside a system
// callback, since RunFrame is then iterating the vector.
void Engine::AddSystem(System* system) {
    auto& v = E().systems;
    if (std::find(v.begin(), v.end(), system) == v.end()) v.push_back(system);
}
void Engine::RemoveSystem(System* system) { std::erase(E().systems, system); }

// Unlike Shutdown, this keeps the backend, audio, settings and the list of systems.
void Engine::ResetWorld() {
    World::Reset();
    for (System* s : E().systems) s->OnReset();
    Time::Reset();
    Input::Reset();
}

}  // namespace engine
