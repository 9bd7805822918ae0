#pragma once
// Writes one object graph the way the .NET binary formatter lays it out: the header, the
// root class written in full, then every referenced object in the order it was first
// referenced (ids counted from 1 in that order), class metadata written once per layout and
// repeated objects of that layout as ClassWithId records, equal strings written once and
// referenced after, structs inside arrays written in place with negative ids, and the end
// marker. User classes all live in the one library named at construction.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "meta/nrbf/ByteWriter.h"
#include "meta/nrbf/Records.h"

namespace nrbf {

struct LayoutMember {
    std::string name;
    MemberType type;  // for BinaryType::Class the library id is the writer's own
};

// The members of a class, in stream order. The writer remembers layouts by address, so a
// layout must outlive the writer (keep them as static constants).
struct ClassLayout {
    std::string name;
    bool system = false;  // a core-library class: no library record
    std::vector<LayoutMember> members;
};

class GraphWriter {
public:
    using MemberWriter = std::function<void(GraphWriter&)>;

    explicit GraphWriter(std::string libraryName);
    // Room for about this many bytes and strings, so a large graph is written without regrowth.
    void Reserve(std::size_t bytes, std::size_t strings);

    // Writes the header and the root; `members` writes one value per member of the layout.
    void Root(const ClassLayout& layout, const MemberWriter& members);
    // Writes every object still referenced but not yet written, then the end marker.
    std::vector<std::uint8_t> Finish();

    // Member values, called from a MemberWriter in the layout's member order.
    void Bool(bool v);
    void Int32(std::int32_t v);
    // Equal strings are written once; the text must stay alive until Finish.
    void String(std::string_view s);
    void Null();
    void Object(const ClassLayout& layout, MemberWriter members);
    // System.Collections.Generic.List<string>; the list must stay alive until Finish.
    void StringList(const std::vector<std::string>& items);
    // System.Collections.Generic.Dictionary<string, int>; alive until Finish.
    void StringInt32Dictionary(const std::map<std::string, std::int32_t>& entries);

private:
    std::int32_t NextId() { return nextId_++; }
    std::int32_t LibraryId();
    void ClassRecord(std::int32_t id, const ClassLayout& layout);
    void Reference(std::int32_t id, std::function<void()> writeLater);
    void WriteStringList(std::int32_t id, const std::vector<std::string>& items);
    void WriteStringArray(std::int32_t id, const std::vector<std::string>& items);
    void WriteDictionary(std::int32_t id, const std::map<std::string, std::int32_t>& entries);
    void WriteKeyValuePairs(std::int32_t id, const std::map<std::string, std::int32_t>& entries);

    ByteWriter out_;
    std::string libraryName_;
    std::int32_t libraryId_ = 0;
    std::int32_t nextId_ = 1;
    std::deque<std::function<void()>> pending_;
    std::unordered_map<const ClassLayout*, std::int32_t> metadataIds_;
    std::unordered_map<std::string_view, std::int32_t> stringIds_;
    std::int32_t comparerId_ = 0;
    std::int32_t emptyArrayId_ = 0;
};

}  // namespace nrbf
