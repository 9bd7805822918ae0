#pragma once
// The object graph read from a stream: every object by its id, the libraries, the root.
// Member values are primitives, nulls or references to other objects; strings and inline
// structs are objects of their own, so one reference kind covers them all.
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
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
    std::int32_t id = 0;       // when Reference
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
    std::vector<MemberType> memberTypes;    // empty when the record carried no types
};

struct ClassObject {
    std::shared_ptr<const ClassMetadata> metadata;
    std::vector<Value> values;  // in the order of metadata->memberNames

    const std::string& Name() const { return metadata->name; }
    // The member of that name, or nullptr when the record has no such member.
    const Value* Member(std::string_view name) const;
};

struct StringObject {
    std::string value;
};

struct ArrayObject {
    std::vector<Value> elements;  // all dimensions flattened, in stream order
};

using Object = std::variant<ClassObject, StringObject, ArrayObject>;

struct Graph {
    std::int32_t rootId = 0;
    std::unordered_map<std::int32_t, Object> objects;
    std::unordered_map<std::int32_t, std::string> libraries;

    // The referenced object; throws FormatError when the reference leads nowhere or to
    // another kind of object.
    const Object& Get(std::int32_t id) const;
    const ClassObject& ClassAt(const Value& v) const;
    const ArrayObject& ArrayAt(const Value& v) const;
    // A string member: nullopt for a null, the text for a reference to a string.
    std::optional<std::string> StringAt(const Value& v) const;
    const ClassObject& Root() const;
    // The library name of a class, or empty for a system class.
    std::string LibraryOf(const ClassObject& c) const;
};

}  // namespace nrbf
