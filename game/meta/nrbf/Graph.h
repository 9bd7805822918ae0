#pragma once
// The object graph read from a stream: every object by its id, the libraries, the root.
// Member values are primitives, nulls or references to other objects; strings and inline
// structs are objects of their own, so one reference kind covers them all.
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "meta/nrbf/Records.h"

namespace nrbf {

struct Value {
    enum class Kind : std::uint8_t { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::Null;  // when Primitive
    std::int32_t id = 0;                            // when Reference
    std::int64_t integer = 0;  // Boolean, integers, ticks (UInt64 as its bits), Single/Double as double bits

    static Value Null() { return {}; }
    static Value Reference(std::int32_t id) { return {Kind::Reference, PrimitiveType::Null, id, 0}; }
    double Real() const { return std::bit_cast<double>(integer); }

    bool IsNull() const { return kind == Kind::Null; }
    bool IsReference() const { return kind == Kind::Reference; }
    bool Is(PrimitiveType t) const { return kind == Kind::Primitive && primitive == t; }
};

struct ClassMetadata {
    std::string name;
    std::optional<std::int32_t> libraryId;  // none for system classes
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;  // empty when the record carried no types
};

// Objects keep their values in the graph's one pool (far fewer allocations than a vector
// each); the spans are set once reading is complete, when the pool no longer moves.
struct ClassObject {
    const ClassMetadata* metadata = nullptr;  // owned by the graph
    std::span<const Value> values;            // in the order of metadata->memberNames
    std::uint32_t first = 0, count = 0;       // the values' place in the pool

    const std::string& Name() const { return metadata->name; }
    // The member of that name, or nullptr when the record has no such member.
    const Value* Member(std::string_view name) const;
    // The position of that member, or -1.
    int MemberIndex(std::string_view name) const;
};

struct StringObject {
    std::string_view value;  // into the graph's copy of the stream
};

struct ArrayObject {
    std::span<const Value> elements;  // all dimensions flattened, in stream order
    std::uint32_t first = 0, count = 0;
};

using Object = std::variant<ClassObject, StringObject, ArrayObject>;

// Owns everything it refers to (a copy of the stream's bytes among it), so it may outlive
// the input; it moves but does not copy.
struct Graph {
    Graph() = default;
    Graph(Graph&&) = default;
    Graph& operator=(Graph&&) = default;
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    std::int32_t rootId = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<Object> objects;
    std::vector<Value> pool;
    std::unordered_map<std::int32_t, std::string> libraries;
    std::vector<std::unique_ptr<ClassMetadata>> metadata;

    // Position in `objects` + 1 by id (0: none): dense tables for the small positive and
    // negative ids writers use, a map for any others.
    std::vector<std::uint32_t> positiveIds, negativeIds;
    std::unordered_map<std::int32_t, std::uint32_t> otherIds;

    // The object with that id, or nullptr.
    const Object* Find(std::int32_t id) const;

    // The referenced object; throws FormatError when the reference leads nowhere or to
    // another kind of object.
    const Object& Get(std::int32_t id) const;
    const ClassObject& ClassAt(const Value& v) const;
    const ArrayObject& ArrayAt(const Value& v) const;
    // A string member: nullopt for a null, the text for a reference to a string.
    std::optional<std::string> StringAt(const Value& v) const;
    // The same without a copy; nullopt for a null.
    std::optional<std::string_view> StringViewAt(const Value& v) const;
    const ClassObject& Root() const;
    // The library name of a class, or empty for a system class.
    std::string LibraryOf(const ClassObject& c) const;
};

}  // namespace nrbf
