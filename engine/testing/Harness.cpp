/*
 * Runs the engine headless for tests, feeds it input and advances it by whole frames. The
 * constructor starts the engine and resets the world, and the destructor shuts it down. The engine
 * is reached through static calls, so its state belongs to the process rather than to one harness.
 * Pointer and key calls share one helper that hands an event to the headless platform.
 */
#include "engine/testing/Harness.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "engine/core/Settings.h"
#include "engine/loop/Engine.h"

namespace engine::testkit {

std::string MakeTempDir(const std::string& prefix) {
    std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so it needs the string's writable buffer,
    // and templ then holds the real path.
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    return templ;
}

Harness::Harness(const HarnessOptions& o) {
    dataDir_ = o.dataDir;
    if (dataDir_.empty()) {
        dataDir_ = MakeTempDir();
        // Marks the directory for deletion by the destructor; one supplied by the caller is left
        // on disk.
        ownsDataDir_ = true;
    }
    EngineConfig c;
    c.headless = true;
    c.width = o.width;
    c.height = o.height;
    c.dataDir = dataDir_;
    c.resourceDir = o.resourceDir;
    c.seed = o.seed;
    c.seedGiven = true;
    c.audio = o.audio;
    std::string error;
    if (!Engine::Init(c, error)) throw std::runtime_error("engine did not start: " + error);
    Engine::ResetWorld();
}

Harness::~Harness() {
    Engine::Shutdown();
    Settings::Close();
    if (ownsDataDir_) {
        std::error_code ec;
        // The error_code overload reports filesystem failures without throwing, since an exception
        // leaving a destructor would end the process.
        std::filesystem::remove_all(dataDir_, ec);
    }
}

void Harness::Step(int frames) {
    for (int i = 0; i < frames; ++i) Engine::RunFrame();
}

void Harness::ReportTimeOut(std::chrono::steady_clock::duration waited, long frames) {
    const double seconds = std::chrono::duration<double>(waited).count();
    std::fprintf(stderr,
                 "StepUntil: the condition did not hold within %.1f s of wall time (%ld frames stepped)\n",
                 seconds, frames);
}

namespace {
void Push(InputEvent::Kind kind, Vec2 p, int pointer, int key = 0) {
    InputEvent e;
    e.kind = kind;
    e.position = p;
    e.pointerId = pointer;
    e.key = key;
    Engine::Headless()->PushEvent(e);
}
}  // namespace

void Harness::PointerDown(Vec2 p, int pointer) { Push(InputEvent::Kind::PointerDown, p, pointer); }
void Harness::PointerMove(Vec2 p, int pointer) { Push(InputEvent::Kind::PointerMove, p, pointer); }
void Harness::PointerUp(Vec2 p, int pointer) { Push(InputEvent::Kind::PointerUp, p, pointer); }
void Harness::Key(int k) { Push(InputEvent::Kind::KeyDown, {}, 0, k); }
void Harness::Back() { Push(InputEvent::Kind::BackKey, {}, 0); }

}  // namespace engine::testkit
