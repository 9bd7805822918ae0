#pragma once
// GameObject: a named, tagged node of a scene with a transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
namespace detail {
struct Access;
}

// Position, rotation about z (degrees) and scale, relative to the parent.
class Transform {
public:
    Vec3 localPosition;
    float localRotation = 0;  // degrees, counter-clockwise
    Vec3 localScale{1, 1, 1};

    GameObject* gameObject() const { return owner_; }
    // Top-level objects (most of them: bullets) answer without a look-up.
    Transform* parent() const { return parent_.IsNull() ? nullptr : ResolveParent(); }
    // Re-parents; with worldPositionStays the object keeps its place in the world.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // Finds a descendant by a path of names ("Canvas/Title").
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    Vec3 position() const;  // world position
    void SetPosition(Vec3 world);
    float rotation() const;  // world rotation about z, degrees
    void SetRotation(float worldDegrees);
    Vec3 lossyScale() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 up() const;
    Vec3 right() const;
    void Translate(Vec3 delta) { SetPosition(position() + delta); }

    const std::vector<Handle>& childHandles() const { return children_; }

private:
    friend class World;
    friend class GameObject;
    friend struct detail::Access;
    Transform* ResolveParent() const;
    // Where it was put in its parent's list: removal looks there first. Declared here, it fills
    // the gap after localScale, so what the per-step passes read stays within 48 bytes.
    int siblingHint_ = -1;
    GameObject* owner_ = nullptr;
    Handle parent_{};
    std::vector<Handle> children_;
};

// The transform comes first: the per-step passes over thousands of objects (moving them,
// placing their colliders) read little else, so it sits at the start of the allocation.
class GameObject {
public:
    Transform transform;
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    explicit GameObject(std::string n = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Handle handle() const { return handle_; }
    int sceneId() const { return sceneId_; }
    bool IsTemplate() const { return isTemplate_; }
    bool IsBeingDestroyed() const { return destroyQueued_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    bool CompareTag(std::string_view t) const { return tag == t; }

    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(T::StaticType()));
    }
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth-first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Transform;
    friend struct detail::Access;
    Handle handle_{};
    int sceneId_ = -1;
    int rootSlot_ = -1;  // index in its scene's root list while it is a root
    bool activeSelf_ = true;
    bool isTemplate_ = false;
    bool destroyQueued_ = false;
    std::vector<std::unique_ptr<Component>> components_;
};

// Here rather than in Component.h, which cannot see GameObject: inline, as every per-frame hook
// that moves its object goes through it.
inline Transform& Component::transform() const { return owner_->transform; }

}  // namespace engine
