#pragma once
// The core's own state, held by the engine context and made in the order of CoreState's members
// (ended in reverse). Internal to engine/core; each part is used by the file named beside it.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "Store.h"
#include "engine/core/Context.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace engine::detail {

// Platform.cpp
struct PlatformState {
    std::string dataPath;
    PlatformCode code = PlatformCode::LinuxDesktop;
    int width = 540, height = 960;
    int targetFps = -1;
    int quality = 2;
    int graphicsMemory = 2048;
    bool headless = false;
    std::function<void(int)> vibrate;
    std::function<bool(const std::string&)> openUrl;
};

// Resources.cpp
struct ResourceState {
    std::string root = "resources";
    std::unordered_map<std::string, Prefab> templates;
    std::unordered_map<std::string, std::string> failedTemplates;
    int loadingDepth = 0;       // templates being loaded, one inside the other
    bool chainTooDeep = false;  // the templates being loaded were refused for their depth
};

// Settings.cpp
struct SettingsState {
    std::string path;
    nlohmann::json values = nlohmann::json::object();
};

// SceneManager.cpp
struct PendingSceneOp {
    bool unload = false;
    std::string name;
    int sceneId = -1;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::shared_ptr<AsyncOperation> op;
};
struct SceneSubscription {
    bool owned = false;
    Ref<Component> owner;
    SceneManager::LoadedCallback callback;
};
struct SceneState {
    std::vector<PendingSceneOp> pending;
    std::vector<SceneSubscription> subscriptions;
    std::vector<std::string> buildList;
    bool buildListLoaded = false;
};

// Scheduler.cpp
struct RoutineEntry {
    RoutineId id = 0;
    Handle owner;
    Routine::CoHandle h;
    bool running = false;
    bool killed = false;
    bool finished = false;
};
struct RoutineState {
    std::vector<std::unique_ptr<RoutineEntry>> entries;
    RoutineId nextId = 1;
    RoutineEntry* current = nullptr;
    RoutineState() = default;
    RoutineState(const RoutineState&) = delete;
    RoutineState& operator=(const RoutineState&) = delete;
    ~RoutineState() {
        for (auto& e : entries)
            if (e->h) e->h.destroy();
    }
};

struct CoreState {
    PlatformState platform;
    ResourceState resources;
    SettingsState settings;
    Store world;
    SceneState scenes;
    RoutineState routines;
};

inline CoreState& Core() { return Context::Get().Core(); }

}  // namespace engine::detail
