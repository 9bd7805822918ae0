#pragma once
// Ref<T>: a weak reference to a game object or a component. Reads as empty once the target is
// destroyed. Cheap to copy (two integers); resolving it is one table look-up.
#include <type_traits>

#include "engine/core/Handle.h"

namespace engine {

class GameObject;
class Component;

namespace detail {
GameObject* ResolveObject(Handle h);
Component* ResolveComponent(Handle h);
Handle HandleOf(const GameObject* go);
Handle HandleOf(const Component* c);
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit on purpose, a Ref is made from a live pointer
        if (target) handle_ = detail::HandleOf(target);
    }
    template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Ref(const Ref<U>& other)
        : handle_(other.handle()) {}  // NOLINT

    T* Get() const {
        if (handle_.IsNull()) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return detail::ResolveObject(handle_);
        } else {
            Component* c = detail::ResolveComponent(handle_);
            if constexpr (std::is_same_v<T, Component>)
                return c;
            else
                return c ? dynamic_cast<T*>(c) : nullptr;
        }
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    Handle handle() const { return handle_; }
    static Ref FromHandle(Handle h) {
        Ref r;
        r.handle_ = h;
        return r;
    }
    void Reset() { handle_ = {}; }
    bool operator==(const Ref& o) const { return handle_ == o.handle_; }

private:
    Handle handle_{};
};

}  // namespace engine
