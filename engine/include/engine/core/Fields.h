/*
 * Turns a type's declared members into pairs of type-erased functions, one that loads a member
 * from JSON and one that copies it. FieldsOf builds the list for a type, LoadDeclaredFields
 * matches JSON members to it by name, and FieldIO, chosen by the member's type, does the work;
 * lists and nested records recurse through the same path. LoadContext travels along, holding the
 * path for messages and the first error. References cannot be resolved while objects are still
 * being made, so their loads queue fixups that must run afterwards. Copying walks the same fields,
 * with CopyContext redirecting handles.
 */
#pragma once
// Field declarations: a component or record declares its fields once, with
//     static void DeclareFields(engine::FieldList<Self>& f) { f.Add("speed", &Self::speed); }
// and the same declaration loads it from JSON (scenes, templates) and copies it (Instantiate).
// Loading reports one clear error naming the file, the object path and the field.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

using Json = nlohmann::json;
class GameObject;
// Declared only: the component reference code below casts from Component, so its full definition
// must be visible wherever that code is instantiated.
class Component;
struct TypeInfo;

// Context of one scene or template load: where we are (for messages) and references to resolve
// once every object of the file exists.
class LoadContext {
public:
    std::string file;        // resource path of the file being read
    std::string objectPath;  // "Root/Child" of the object being read
    std::string component;   // type name of the component being read
    // Used as a stack: a name or index is pushed before its value is read and popped only on
    // success, so after a failure it still leads to the value that failed.
    std::vector<std::string> fieldPath;
    std::string error;  // first error; loading stops at it

    // The loads return its result as their own, so it has to be false.
    bool Fail(const std::string& what);
    // For deferred checks: the location captured when the field was read.
    std::string Location() const;
    // Fixups use this one: when they run, fieldPath no longer describes the field that queued
    // them.
    bool FailAt(const std::string& location, const std::string& what);
    // The message itself is the flag, so a failure recorded with an empty text would not count as
    // one.
    bool Failed() const { return !error.empty(); }
    std::string FieldName() const;

    // Deferred work: run after all objects of the file are created (reference resolution).
    std::vector<std::function<bool(LoadContext&)>> fixups;
    // Finds an object of this file by path ("Root/Child/Leaf"). Set by the loader.
    std::function<GameObject*(const std::string&)> findByPath;
};

// Context of one Instantiate: maps handles inside the copied tree to their copies.
class CopyContext {
public:
    std::unordered_map<Handle, Handle> objects;
    std::unordered_map<Handle, Handle> components;
    Handle MapObject(Handle h) const {
        auto it = objects.find(h);
        // A handle from outside the copied tree is not in the map and comes back unchanged, so the
        // copy goes on referring to the same outside object.
        return it == objects.end() ? h : it->second;
    }
    Handle MapComponent(Handle h) const {
        auto it = components.find(h);
        return it == components.end() ? h : it->second;
    }
};

// Enumerations are written as their name when EnumNames<E> is specialised, else as a number.
template <class E>
struct EnumNames {
    // The span owns nothing, so a specialisation must return a view of storage that outlives the
    // call, such as a static array.
    static std::span<const std::pair<std::string_view, int>> Get() { return {}; }
};

// Left undefined on purpose of use: a member whose type matches none of the kinds below fails to
// compile instead of failing at load. The second parameter is there for the enable_if conditions.
template <class T, class = void>
struct FieldIO;

template <class T>
class FieldList {
public:
    // The member's own type is hidden inside the two functions, which lets fields of different
    // types share one vector.
    struct Field {
        std::string name;
        std::function<bool(T&, const Json&, LoadContext&)> load;
        std::function<void(const T&, T&, const CopyContext&)> copy;
    };

    // Owner is deduced apart from T because &Self::x has the type "M Base::*" when x is declared
    // in a base class; a parameter of type "M T::*" would not accept it.
    template <class M, class Owner>
    requires std::is_base_of_v<Owner, T> FieldList& Add(std::string name, M Owner::*member) {
        fields_.push_back(Field{std::move(name),
                                [member](T& self, const Json& j, LoadContext& ctx) {
                                    return FieldIO<M>::Load(j, self.*member, ctx);
                                },
                                [member](const T& src, T& dst, const CopyContext& ctx) {
                                    FieldIO<M>::Copy(src.*member, dst.*member, ctx);
                                }});
        return *this;
    }
    // Takes every field a base class declares.
    template <class Base>
    requires std::is_base_of_v<Base, T> FieldList& Inherit() {
        FieldList<Base> base;
        Base::DeclareFields(base);
        for (auto& f : base.fields()) {
            // The functions are copied out and captured by value, as `base` and its fields end
            // with this call.
            auto load = f.load;
            auto copy = f.copy;
            fields_.push_back(Field{f.name,
                                    [load](T& self, const Json& j, LoadContext& ctx) {
                                        return load(static_cast<Base&>(self), j, ctx);
                                    },
                                    [copy](const T& s, T& d, const CopyContext& ctx) {
                                        copy(static_cast<const Base&>(s), static_cast<Base&>(d), ctx);
                                    }});
        }
        return *this;
    }
    const std::vector<Field>& fields() const { return fields_; }
    const Field* Find(std::string_view name) const {
        // The first field of a name wins. The pointer goes into the vector, so a later Add or
        // Inherit on the same list can invalidate it.
        for (auto& f : fields_)
            if (f.name == name) return &f;
        return nullptr;
    }

private:
    std::vector<Field> fields_;
};

template <class T>
concept Record = requires(FieldList<T>& f) {
    T::DeclareFields(f);
};

template <class T>
const FieldList<T>& FieldsOf() {
    // Built once per type, on the first call, and constant from then on, so pointers from Find
    // stay valid.
    static const FieldList<T> list = [] {
        FieldList<T> l;
        T::DeclareFields(l);
        return l;
    }();
    return list;
}

// Loads the members of a JSON object into a record's declared fields. Unknown members are errors.
template <class T>
bool LoadDeclaredFields(const FieldList<T>& list, T& value, const Json& j, LoadContext& ctx,
                        std::span<const std::string_view> reserved = {}) {
    if (!j.is_object()) return ctx.Fail("expected an object");
    // The JSON drives the loop, not the field list: a declared field absent from the file keeps
    // the value it had. With fields speed and size, {"speed": 5} sets speed and leaves size alone.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool skip = false;
        // Reserved names belong to the caller and are passed over before the look-up, so a
        // declared field of the same name would not be loaded here.
        for (auto r : reserved)
            if (it.key() == r) skip = true;
        if (skip) continue;
        const auto* field = list.Find(it.key());
        // Pushed before the field is checked, so that the error for an unknown member can name it
        // too.
        ctx.fieldPath.push_back(it.key());
        if (!field) return ctx.Fail("unknown field");
        if (!field->load(value, it.value(), ctx)) return false;
        ctx.fieldPath.pop_back();
    }
    return true;
}

// ---- Field kinds ----------------------------------------------------------------------------

template <>
struct FieldIO<bool> {
    static bool Load(const Json& j, bool& v, LoadContext& ctx) {
        if (!j.is_boolean()) return ctx.Fail("expected true or false");
        v = j.get<bool>();
        return true;
    }
    static void Copy(const bool& s, bool& d, const CopyContext&) { d = s; }
};

template <class T>
struct FieldIO<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static bool Load(const Json& j, T& v, LoadContext& ctx) {
        if (!j.is_number()) return ctx.Fail("expected a number");
        if constexpr (std::is_integral_v<T>) {
            // Goes by how the number is written: 3 loads into an int or a float, but 3.0 is
            // refused for an int.
            if (!j.is_number_integer()) return ctx.Fail("expected a whole number");
        }
        v = j.get<T>();
        return true;
    }
    static void Copy(const T& s, T& d, const CopyContext&) { d = s; }
};

template <class E>
struct FieldIO<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Load(const Json& j, E& v, LoadContext& ctx) {
        // Whole numbers are taken first and need no EnumNames; texts must match a listed name
        // exactly, including case.
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int>());
            return true;
        }
        if (j.is_string()) {
            for (auto& [name, value] : EnumNames<E>::Get())
                if (name == j.get<std::string>()) {
                    v = static_cast<E>(value);
                    return true;
                }
            return ctx.Fail("unknown value \"" + j.get<std::string>() + "\"");
        }
        return ctx.Fail("expected a name or a number");
    }
    static void Copy(const E& s, E& d, const CopyContext&) { d = s; }
};

template <>
struct FieldIO<std::string> {
    static bool Load(const Json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) return ctx.Fail("expected a text");
        v = j.get<std::string>();
        return true;
    }
    static void Copy(const std::string& s, std::string& d, const CopyContext&) { d = s; }
};

template <>
struct FieldIO<Vec2> {
    static bool Load(const Json& j, Vec2& v, LoadContext& ctx);
    static void Copy(const Vec2& s, Vec2& d, const CopyContext&) { d = s; }
};
template <>
struct FieldIO<Vec3> {
    static bool Load(const Json& j, Vec3& v, LoadContext& ctx);
    static void Copy(const Vec3& s, Vec3& d, const CopyContext&) { d = s; }
};
template <>
struct FieldIO<Color> {
    static bool Load(const Json& j, Color& v, LoadContext& ctx);
    static void Copy(const Color& s, Color& d, const CopyContext&) { d = s; }
};
template <>
struct FieldIO<RectF> {
    static bool Load(const Json& j, RectF& v, LoadContext& ctx);
    static void Copy(const RectF& s, RectF& d, const CopyContext&) { d = s; }
};

template <class T>
struct FieldIO<std::vector<T>> {
    static bool Load(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected a list");
        v.clear();
        // Sized once, before any element is read: reference elements queue fixups holding their
        // addresses, and growing the vector item by item would move them. The clear before it
        // makes every element start from its default.
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            // Indexes count from 0, so a bad second entry of "points" is reported under "points"
            // and "[1]".
            ctx.fieldPath.push_back("[" + std::to_string(i) + "]");
            if (!FieldIO<T>::Load(j[i], v[i], ctx)) return false;
            ctx.fieldPath.pop_back();
        }
        return true;
    }
    static void Copy(const std::vector<T>& s, std::vector<T>& d, const CopyContext& ctx) {
        // Elements already in the destination are reused, not rebuilt; for records, their
        // undeclared members therefore keep their old values.
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) FieldIO<T>::Copy(s[i], d[i], ctx);
    }
};

// A plain record (struct) with DeclareFields: a JSON object.
template <class T>
struct FieldIO<T, std::enable_if_t<Record<T> && !std::is_base_of_v<Component, T>>> {
    static bool Load(const Json& j, T& v, LoadContext& ctx) {
        return LoadDeclaredFields(FieldsOf<T>(), v, j, ctx);
    }
    static void Copy(const T& s, T& d, const CopyContext& ctx) {
        // Goes through the declared fields instead of assigning the struct, so that references
        // nested in it are mapped to their copies; undeclared members are not copied.
        for (auto& f : FieldsOf<T>().fields()) f.copy(s, d, ctx);
    }
};

// References to objects of the same file: {"ref": "Root/Child"}, or null.
bool LoadObjectRefPath(const Json& j, std::string& path, LoadContext& ctx);
GameObject* FindObjectForRef(const std::string& path, LoadContext& ctx);
// `accepts` is a plain function pointer, so the lambda passed to it must capture nothing; it
// carries the test for T into a function that is not a template.
Component* FindComponentOn(GameObject* go, bool (*accepts)(Component*));

template <>
struct FieldIO<Ref<GameObject>> {
    static bool Load(const Json& j, Ref<GameObject>& v, LoadContext& ctx) {
        std::string path;
        if (!LoadObjectRefPath(j, path, ctx)) return false;
        // Cleared at once, so the reference is null until its fixup runs, and stays null when the
        // path is empty.
        v = nullptr;
        if (path.empty()) return true;
        // The fixup writes through this address later, so whatever holds the reference must not
        // move or be destroyed before the fixups have run.
        Ref<GameObject>* slot = &v;
        std::string where = ctx.Location();
        ctx.fixups.push_back([slot, path, where](LoadContext& c) {
            GameObject* go = FindObjectForRef(path, c);
            if (!go) return c.FailAt(where, "reference \"" + path + "\" points nowhere");
            *slot = go;
            return true;
        });
        return true;
    }
    static void Copy(const Ref<GameObject>& s, Ref<GameObject>& d, const CopyContext& ctx) {
        d = Ref<GameObject>::FromHandle(ctx.MapObject(s.handle()));
    }
};

template <class T>
struct FieldIO<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool Load(const Json& j, Ref<T>& v, LoadContext& ctx) {
        std::string path;
        if (!LoadObjectRefPath(j, path, ctx)) return false;
        v = nullptr;
        if (path.empty()) return true;
        Ref<T>* slot = &v;
        std::string where = ctx.Location();
        ctx.fixups.push_back([slot, path, where](LoadContext& c) {
            GameObject* go = FindObjectForRef(path, c);
            if (!go) return c.FailAt(where, "reference \"" + path + "\" points nowhere");
            // The cast accepts classes derived from T as well, so a reference to a base component
            // type can be met by a derived component.
            Component* comp =
                FindComponentOn(go, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
            if (!comp) return c.FailAt(where, "object \"" + path + "\" has no such component");
            *slot = dynamic_cast<T*>(comp);
            return true;
        });
        return true;
    }
    static void Copy(const Ref<T>& s, Ref<T>& d, const CopyContext& ctx) {
        // Components have a map of their own: a reference to a component inside the copied tree
        // becomes one to that component's copy, while one to a component outside is kept.
        d = Ref<T>::FromHandle(ctx.MapComponent(s.handle()));
    }
};

}  // namespace engine
