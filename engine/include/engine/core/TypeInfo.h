/*
 * Each registered class gets one TypeInfo, built on the first call of its StaticType() by
 * inspecting the class at compile time. A constant in the same .cpp makes that call during static
 * initialisation and passes the pointer to TypeRegistry, where the type can be looked up by its
 * short name. Creating an object and loading or copying its fields then go through type-erased
 * functions that cast Component back to the concrete class, so a TypeInfo must only be used with
 * components of its own type.
 */
#pragma once
// Run-time description of a component type: its name (as scenes write it), how to create it,
// its declared fields, and which per-frame hooks it overrides (so the loop only calls those).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

class Component;

struct TypeInfo {
    std::string name;
    // The caller owns the new component. Left unset, this is an empty std::function, and calling
    // it throws std::bad_function_call.
    std::function<std::unique_ptr<Component>()> create;
    // Field access erased to Component&; empty when the type declares no fields.
    struct Field {
        std::string name;
        std::function<bool(Component&, const Json&, LoadContext&)> load;
        // Source first, destination second; both must be of the type that declared the field.
        std::function<void(const Component&, Component&, const CopyContext&)> copy;
    };
    std::vector<Field> fields;
    bool hasUpdate = false;
    bool hasFixedUpdate = false;
    bool hasLateUpdate = false;

    // Linear search: the first of two fields with the same name wins, and an unknown name gives
    // null. The pointer leads into `fields`, so it is valid only while that vector is unchanged.
    const Field* FindField(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

class TypeRegistry {
public:
    static void Register(const TypeInfo* info);
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
};

namespace detail {
// "Ravlune::System::Persistent" -> "Persistent": scenes name types without namespaces.
inline std::string ShortTypeName(std::string_view full) {
    // The npos test matters: npos + 2 wraps round to 1, which would turn "Persistent" into
    // "ersistent". Types that differ only in namespace end up with the same short name.
    auto pos = full.rfind("::");
    return std::string(pos == std::string_view::npos ? full : full.substr(pos + 2));
}
template <class T>
std::vector<TypeInfo::Field> EraseFields() {
    std::vector<TypeInfo::Field> out;
    // A type without a DeclareFields callable from here gets an empty list rather than a compile
    // error, so a wrong signature goes unnoticed.
    if constexpr (requires(FieldList<T> & f) { T::DeclareFields(f); }) {
        FieldList<T> list;
        T::DeclareFields(list);
        for (auto& f : list.fields()) {
            // Copied out because `list` dies when this function returns, while the lambdas live on
            // in the TypeInfo.
            auto load = f.load;
            auto copy = f.copy;
            out.push_back({f.name,
                           [load](Component& c, const Json& j, LoadContext& ctx) {
                               // The cast is unchecked: a component of another type here is
                               // undefined behaviour.
                               return load(static_cast<T&>(c), j, ctx);
                           },
                           [copy](const Component& s, Component& d, const CopyContext& ctx) {
                               copy(static_cast<const T&>(s), static_cast<T&>(d), ctx);
                           }});
        }
    }
    return out;
}
}  // namespace detail

}  // namespace engine

// Inside a component class body: declares its run-time type.
#define ENGINE_COMPONENT(T)                                                  \
public:                                                                      \
    static const ::engine::TypeInfo& StaticType();                           \
    const ::engine::TypeInfo& Type() const override { return StaticType(); } \
                                                                             \
private:

#define ENGINE_DETAIL_CAT2(a, b) a##b
// Operands of ## are not macro-expanded, so this extra level lets __LINE__ become its number
// first, as in kRegistered_12.
#define ENGINE_DETAIL_CAT(a, b) ENGINE_DETAIL_CAT2(a, b)
// The comma operator runs Register and then yields true for the constant. The unnamed namespace
// keeps the constant local to its .cpp, so equal line numbers in two files do not clash.
#define ENGINE_DETAIL_REGISTER(T, LINE)                                 \
    namespace {                                                         \
    [[maybe_unused]] const bool ENGINE_DETAIL_CAT(kRegistered_, LINE) = \
        (::engine::TypeRegistry::Register(&T::StaticType()), true);     \
    }

// In the component's .cpp file: defines the type and registers it under its class name, so scene
// files can name it. (Executables link component libraries whole, see cmake/Rooms.cmake.)
#define ENGINE_REGISTER_COMPONENT(T) ENGINE_REGISTER_COMPONENT_AS(T, #T)
// An inherited hook keeps the type void (Component::*)(), while an override in T or in a class
// between them names that class instead, which sets the flag. An overloaded hook would make
// &T::Update ambiguous. The function-local static makes StaticType() usable from other static
// initialisers, whatever their order.
#define ENGINE_REGISTER_COMPONENT_AS(T, NAME)                                                               \
    const ::engine::TypeInfo& T::StaticType() {                                                             \
        static const ::engine::TypeInfo info = [] {                                                         \
            ::engine::TypeInfo i;                                                                           \
            i.name = ::engine::detail::ShortTypeName(NAME);                                                 \
            if constexpr (!std::is_abstract_v<T>)                                                           \
                i.create = [] { return std::unique_ptr<::engine::Component>(new T()); };                    \
            i.fields = ::engine::detail::EraseFields<T>();                                                  \
            i.hasUpdate = !std::is_same_v<decltype(&T::Update), void (::engine::Component::*)()>;           \
            i.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (::engine::Component::*)()>; \
            i.hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (::engine::Component::*)()>;   \
            return i;                                                                                       \
        }();                                                                                                \
        return info;                                                                                        \
    }                                                                                                       \
    ENGINE_DETAIL_REGISTER(T, __LINE__)
