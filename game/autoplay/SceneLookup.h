#pragma once
// The autoplay reads the same few components every frame; a look-up by type walks every object of
// the loaded scenes, so each is kept and looked up again only once the one kept is gone, switched
// off or on its way out (when the look-up would no longer find it).
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

template <class T>
T* FindKept(engine::Ref<T>& kept) {
    T* t = kept.Get();
    if (t && t->gameObject()->activeInHierarchy()) {
        // The look-up passes over a scene root whose destruction is due at the end of the frame.
        engine::GameObject* root = t->gameObject();
        while (engine::Transform* up = root->transform.parent()) root = up->gameObject();
        if (!root->IsBeingDestroyed()) return t;
    }
    t = engine::World::FindObjectOfType<T>();
    kept = t;
    return t;
}
