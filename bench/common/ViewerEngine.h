#pragma once
// What the screen viewers share: the engine started on the shipped resources, in a window or
// headless, and the game's first scene. Each returns 0 on success, else the exit code after
// printing why.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Backend.h"

namespace viewer {

// The data folder of a viewer run: the one given, or a fresh temporary one that is removed however
// the viewer ends (declare it before anything that writes into it, so it goes last).
class DataFolder {
public:
    DataFolder(std::string& dataDir, const char* name) {
        if (!dataDir.empty()) return;
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
        if (mkdtemp(pattern.data())) dataDir = scratch_ = pattern;
    }
    ~DataFolder() {
        std::error_code ec;
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

private:
    std::string scratch_;
};

// The window size ("WIDTHxHEIGHT") and back end; a window needs a display.
inline int Configure(const std::string& window, bool headless, engine::EngineConfig& c) {
    engine::log::Init("");
    c.headless = headless;
    if (std::sscanf(window.c_str(), "%dx%d", &c.width, &c.height) != 2) return 2;
    if (!headless && !engine::DisplayAvailable()) {
        std::fprintf(stderr, "No display: run with --headless, or under xvfb-run\n");
        return 2;
    }
    return 0;
}

inline int StartEngine(engine::EngineConfig& c, const std::string& dataDir) {
    c.resourceDir = RAVLUNE_RESOURCE_DIR;
    c.dataDir = dataDir;
    std::string error;
    if (!engine::Engine::Init(c, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    engine::GraphicsSystem::Install();
    return 0;
}

inline int LoadBootScene() {
    if (std::string err = engine::SceneManager::LoadSceneNow("Boot"); !err.empty()) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    return 0;
}

}  // namespace viewer
