#pragma once
// The object store behind World, the scene manager and Ref: slot tables with generations,
// the scenes, the per-frame lists and the pending destructions. Internal to engine/core.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BlockPool.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine::detail {

// Game objects live in the block pool, like components (see BlockPool.h).
struct PooledObjectDelete {
    void operator()(GameObject* go) const noexcept {
        go->~GameObject();
        PoolFree(go, sizeof(GameObject));
    }
};
using PooledObject = std::unique_ptr<GameObject, PooledObjectDelete>;

struct ObjectSlot {
    PooledObject object;
    std::uint32_t generation = 0;
};
struct ComponentSlot {
    Component* component = nullptr;
    std::uint32_t generation = 0;
};

struct SceneData {
    int id = -1;
    std::string name;
    int buildIndex = -1;
    bool loaded = false;
    bool hidden = false;  // template store: never visited by look-ups
    // The top-level objects in hierarchy order. A removed root leaves a null handle (a gap) so
    // that removal costs the same however many roots there are; gaps are squeezed out once they
    // are the majority. Readers skip handles that do not resolve.
    std::vector<Handle> roots;
    std::size_t gaps = 0;
};

struct PendingDestroy {
    Handle object;     // either an object ...
    Handle component;  // ... or a component
    double at = 0;     // game time at which it is due
};

struct Store {
    std::vector<ObjectSlot> objects;
    std::vector<std::uint32_t> freeObjects;
    std::vector<ComponentSlot> components;
    std::vector<std::uint32_t> freeComponents;
    std::size_t liveObjects = 0;

    std::vector<SceneData> scenes;  // indexed by scene id
    std::vector<int> loadOrder;     // loaded visible scenes, the DontDestroyOnLoad scene first
    int activeScene = -1;
    int dontDestroyScene = -1;
    int templateScene = -1;

    std::vector<Component*> updateList, fixedList, lateList;
    bool listsDirty = false;
    std::vector<Handle> startQueue;
    std::vector<PendingDestroy> pendingDestroys;
    // Changes whenever an object's own active flag or its parent changes, or objects go: what a
    // wake pass has learned about which objects are active in the hierarchy holds until then.
    std::uint64_t hierarchyVersion = 0;

    SceneData& Scene(int id) { return scenes[static_cast<std::size_t>(id)]; }
    bool SceneLoaded(int id) const {
        return id >= 0 && static_cast<std::size_t>(id) < scenes.size() &&
               scenes[static_cast<std::size_t>(id)].loaded;
    }
};

Store& S();
// Makes the two built-in scenes exist (after a reset).
void EnsureBuiltinScenes();
int CreateSceneData(const std::string& name, int buildIndex, bool hidden);

// Routines (Scheduler.cpp).
void StopRoutinesOf(Handle component);
void ResumeFixedStep();
void ResumeFrame();
void ResumeEndOfFrame();
void ResetRoutines();
std::size_t RoutineCount();

// Scenes (SceneManager.cpp).
void ResetScenes();

}  // namespace engine::detail

namespace engine::detail {
// The one place outside the classes that touches their private state.
struct Access {
    static void RefreshComponent(Component* c);
    // The same, its object's active-in-hierarchy state being known already.
    static void RefreshComponent(Component* c, bool objectActive);
    static void StopObjectRoutines(GameObject* go);
    static void DestroyObjectNow(GameObject* go);
    static void DestroyComponentNow(Component* c);
    static void SetScene(GameObject* go, int sceneId, bool isTemplate) {
        go->sceneId_ = sceneId;
        go->isTemplate_ = isTemplate;
    }
    // Hangs a dormant root (built in the template store) under `parent`, without waking it.
    static void AttachDormant(GameObject* go, Transform* parent) {
        RemoveRoot(go);
        go->transform.parent_ = parent->owner_->handle_;
        AppendChild(*parent, go);
    }
    static void AppendChild(Transform& parent, GameObject* child) {
        child->transform.siblingHint_ = static_cast<int>(parent.children_.size());
        parent.children_.push_back(child->handle_);
        ++S().hierarchyVersion;
    }
    // Takes a child out of its parent's list, keeping the order of the others. The place it was
    // put is tried first, then the front: children taken away newest first or oldest first (bullets
    // under one container) are then found at once.
    static void RemoveChild(Transform& parent, GameObject* child) {
        auto& list = parent.children_;
        const Handle h = child->handle_;
        const auto hint = static_cast<std::size_t>(child->transform.siblingHint_);
        child->transform.siblingHint_ = -1;
        ++S().hierarchyVersion;
        if (hint < list.size() && list[hint] == h) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(hint));
            return;
        }
        if (auto it = std::find(list.begin(), list.end(), h); it != list.end()) list.erase(it);
    }
    // The scene's root list, in constant time (see SceneData).
    static void AddRoot(GameObject* go, int sceneId) {
        auto& scene = S().Scene(sceneId);
        go->rootSlot_ = static_cast<int>(scene.roots.size());
        scene.roots.push_back(go->handle_);
    }
    static void RemoveRoot(GameObject* go);
    // Squeezes the gaps out of a root list (hierarchy order stays); slots are renumbered.
    static void CompactRoots(SceneData& scene);
    static int RootSlot(const GameObject* go) { return go->rootSlot_; }
    static void SetActiveFlag(GameObject* go, bool v) {
        go->activeSelf_ = v;
        ++S().hierarchyVersion;
    }
    static void MarkDestroyQueued(GameObject* go) { go->destroyQueued_ = true; }
    static bool Live(const Component* c) { return c->live_; }
    static bool Started(const Component* c) { return c->started_; }
    static void CopyActiveFlags(const GameObject* src, GameObject* dst);
    static void SetUpdateSlot(Component* c, int i) { c->updateSlot_ = i; }
    static void SetFixedSlot(Component* c, int i) { c->fixedSlot_ = i; }
    static void SetLateSlot(Component* c, int i) { c->lateSlot_ = i; }
    static void StartIfLive(Component* c) {
        c->startQueued_ = false;
        if (c->live_ && !c->started_) {
            c->started_ = true;
            c->Start();
        }
    }
};
}  // namespace engine::detail
