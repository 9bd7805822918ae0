/*
 * Looks up objects and members in a graph that has already been read. Every typed accessor goes
 * the same way: check that the value is a reference, resolve its id through Find, then check which
 * kind of object is there. Failures on that path throw FormatError, while a missing member or id
 * can be tested for without an exception through Member and Find.
 */
#include "meta/nrbf/Graph.h"

#include <climits>

#include "meta/nrbf/FormatError.h"

namespace nrbf {

int ClassObject::MemberIndex(std::string_view name) const {
    const auto& names = metadata->memberNames;
    // Stops at the shorter of the two lists, so a returned index is valid in both names and
    // values.
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

const Value* ClassObject::Member(std::string_view name) const {
    int i = MemberIndex(name);
    return i < 0 ? nullptr : &values[static_cast<std::size_t>(i)];
}

const Object* Graph::Find(std::int32_t id) const {
    // Tables and map store position + 1, so 0 can mean no object: a stored 1 is objects[0].
    std::uint32_t at = 0;
    if (id > 0 && static_cast<std::size_t>(id) < positiveIds.size()) {
        at = positiveIds[static_cast<std::size_t>(id)];
    } else if (id < 0 && id != INT32_MIN && static_cast<std::size_t>(-id) < negativeIds.size()) {
        // The id -3 is found at index 3. INT32_MIN is kept out of this branch because negating it
        // would overflow; it goes to the map, as does 0.
        at = negativeIds[static_cast<std::size_t>(-id)];
    } else {
        auto it = otherIds.find(id);
        if (it != otherIds.end()) at = it->second;
    }
    return at == 0 ? nullptr : &objects[at - 1];
}

const Object& Graph::Get(std::int32_t id) const {
    const Object* o = Find(id);
    if (!o) throw FormatError("reference to missing object " + std::to_string(id));
    return *o;
}

static std::int32_t ReferencedId(const Value& v, const char* expected) {
    if (!v.IsReference()) throw FormatError(std::string("expected a reference to ") + expected);
    return v.id;
}

const ClassObject& Graph::ClassAt(const Value& v) const {
    const auto* c = std::get_if<ClassObject>(&Get(ReferencedId(v, "a class")));
    if (!c) throw FormatError("object " + std::to_string(v.id) + " is not a class");
    return *c;
}

const ArrayObject& Graph::ArrayAt(const Value& v) const {
    const auto* a = std::get_if<ArrayObject>(&Get(ReferencedId(v, "an array")));
    if (!a) throw FormatError("object " + std::to_string(v.id) + " is not an array");
    return *a;
}

std::optional<std::string_view> Graph::StringViewAt(const Value& v) const {
    if (v.IsNull()) return std::nullopt;
    const auto* s = std::get_if<StringObject>(&Get(ReferencedId(v, "a string")));
    if (!s) throw FormatError("object " + std::to_string(v.id) + " is not a string");
    // The text is not copied, so the view must not outlive the graph's bytes.
    return s->value;
}

std::optional<std::string> Graph::StringAt(const Value& v) const {
    auto s = StringViewAt(v);
    return s ? std::optional<std::string>(std::string(*s)) : std::nullopt;
}

// Throws when the root id leads nowhere or to a string or array.
const ClassObject& Graph::Root() const { return ClassAt(Value::Reference(rootId)); }

std::string Graph::LibraryOf(const ClassObject& c) const {
    if (!c.metadata->libraryId) return {};
    auto it = libraries.find(*c.metadata->libraryId);
    // A library id with no entry gives an empty name too, so the result alone does not prove a
    // system class.
    return it == libraries.end() ? std::string{} : it->second;
}

}  // namespace nrbf
