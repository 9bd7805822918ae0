#pragma once
// Component: behaviour attached to a game object. The loop calls the hooks in this order:
// Awake (when the object first becomes active), OnEnable, Start (before its first update),
// FixedUpdate (each physics step), Update (each frame), LateUpdate, OnDisable, OnDestroy.
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;
namespace detail {
struct Access;
}

class Component {
public:
    virtual ~Component() = default;
    virtual const TypeInfo& Type() const = 0;

    // Components come from the engine's block pool (see World), so that those made together lie
    // together; the destructor is virtual, so the size freed is always the size made.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // Over-aligned components come from the general heap.
    static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
    static void operator delete(void* p, std::size_t size, std::align_val_t a) noexcept {
        ::operator delete(p, a);  // unsized: clang leaves sized deallocation off by default
    }

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    const std::string& name() const;
    Handle handle() const { return handle_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return live_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Starts a routine owned by this component; runs it at once up to its first wait.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter2D(Collider2D* other) {}
    virtual void OnTriggerExit2D(Collider2D* other) {}
    virtual void OnApplicationPause(bool paused) {}

private:
    friend class World;
    friend struct detail::Access;
    GameObject* owner_ = nullptr;
    Handle handle_{};
    bool enabled_ = true;  // the component's own switch
    bool awoken_ = false;
    bool live_ = false;  // enabled and its object active in the hierarchy (OnEnable was called)
    bool started_ = false;
    bool destroyed_ = false;
    bool startQueued_ = false;
    int updateSlot_ = -1, fixedSlot_ = -1, lateSlot_ = -1;
};

}  // namespace engine
