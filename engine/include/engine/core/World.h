#pragma once
// World: the process-wide store of objects and components, and the operations on them —
// create, Instantiate (deep copy), Destroy (at the end of the frame), look-ups, and the per-frame
// passes the loop runs. Everything here runs on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"

namespace engine {

class World {
public:
    // A new empty object in the active scene (or under `parent`, in its scene).
    static GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);

    // Deep copy: references inside the original's tree point, in the copy, to the copy's objects;
    // references outside it (resources, other objects) stay as they are. Without a position the copy
    // keeps the original's local placement.
    static GameObject* Instantiate(const GameObject* original, std::optional<Vec3> position = std::nullopt,
                                   std::optional<float> rotation = std::nullopt, Transform* parent = nullptr,
                                   bool worldPositionStays = false);
    static GameObject* Instantiate(const Prefab& prefab, std::optional<Vec3> position = std::nullopt,
                                   std::optional<float> rotation = std::nullopt,
                                   Transform* parent = nullptr) {
        return prefab.Get() ? Instantiate(prefab.Get(), position, rotation, parent) : nullptr;
    }

    // Destruction takes effect at the end of the frame in which `delay` seconds of game time have passed.
    static void Destroy(GameObject* go, float delay = 0);
    static void Destroy(Component* c, float delay = 0);
    // At once; only for code that owns the object outright (loaders, tests).
    static void DestroyImmediate(GameObject* go);
    static void DontDestroyOnLoad(GameObject* go);

    // Look-ups over the loaded scenes: scene load order, then hierarchy order.
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false) {
        T* found = nullptr;
        VisitLoaded(includeInactive, [&](GameObject* go) {
            for (auto& c : go->components()) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    found = t;
                    return false;
                }
            }
            return true;
        });
        return found;
    }
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        VisitLoaded(includeInactive, [&](GameObject* go) {
            for (auto& c : go->components()) {
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            }
            return true;
        });
        return out;
    }
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    static GameObject* Find(std::string_view name);  // active objects only

    // Visits objects of the loaded scenes in order; the visitor returns false to stop.
    static void VisitLoaded(bool includeInactive, const std::function<bool(GameObject*)>& visit);
    // Visits a subtree depth-first, the root first.
    static bool VisitTree(GameObject* root, bool includeInactive,
                          const std::function<bool(GameObject*)>& visit);

    static GameObject* ObjectOf(Handle h);
    static std::size_t ObjectCount();

    // Loop side ----------------------------------------------------------------------------------
    static void RunPendingStarts();
    static void RunFixedUpdate();
    static void RunUpdate();
    static void RunLateUpdate();
    static void ProcessDestroys();
    static void BroadcastApplicationPause(bool paused);
    // Destroys every object, scene and routine: a clean start for tests and shutdown.
    static void Reset();

    // Loader side --------------------------------------------------------------------------------
    // Creates an object without waking it (scene and template loaders wake objects when complete).
    static GameObject* CreateDormant(std::string name, int sceneId, Transform* parent);
    static Component* AddDormantComponent(GameObject* go, const TypeInfo& type);
    // Deep copy, not woken, placed under `parent` or as a root of `sceneId`.
    static GameObject* CopyDormant(const GameObject* original, Transform* parent, int sceneId);
    // Wakes a freshly built tree: Awake/OnEnable for active objects, Start queued.
    static void Wake(GameObject* root);
    static void MoveToScene(GameObject* root, int sceneId);
    static void SetTemplate(GameObject* root, bool isTemplate);
    // Called by GameObject/Component when their active or enabled state changes.
    static void RefreshTree(GameObject* root);
    static void RefreshComponent(Component* c);
    static Handle RegisterComponentHandle(Component* c);
};

// ---- templates declared in GameObject.h / Component.h ------------------------------------------

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    World::VisitTree(const_cast<GameObject*>(this), includeInactive, [&](GameObject* go) {
        if (auto* t = go->GetComponent<T>()) {
            found = t;
            return false;
        }
        return true;
    });
    return found;
}
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    World::VisitTree(const_cast<GameObject*>(this), includeInactive, [&](GameObject* go) {
        for (auto* t : go->GetComponents<T>()) out.push_back(t);
        return true;
    });
    return out;
}
template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool inc) const {
    return owner_->GetComponentInChildren<T>(inc);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return owner_->GetComponentsInChildren<T>(inc);
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}

}  // namespace engine
