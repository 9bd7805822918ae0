/*
 * Turns the object form of a string list or a string-to-integer dictionary into standard
 * containers. Each reader checks the class name first, then follows member references through the
 * graph and copies the text out, so the results do not depend on the graph's lifetime. Any
 * mismatch in shape throws FormatError, and no partial result is returned.
 */
#include "meta/nrbf/Collections.h"

#include "meta/nrbf/DotNetNames.h"
#include "meta/nrbf/FormatError.h"

namespace nrbf {
namespace {

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// A missing member and one of another primitive type fail alike. The value is held in 64 bits, so
// it is narrowed only after the type check.
std::int32_t Int32Member(const ClassObject& c, const char* name) {
    const Value* v = c.Member(name);
    if (!v || !v->Is(PrimitiveType::Int32)) throw FormatError(c.Name() + " has no 32-bit integer " + name);
    return static_cast<std::int32_t>(v->integer);
}

}  // namespace

std::optional<std::vector<std::string>> ReadStringList(const Graph& graph, const Value& value) {
    if (value.IsNull()) return std::nullopt;
    const ClassObject& list = graph.ClassAt(value);
    // Only the start of the name is compared, which leaves the assembly details after it free to
    // differ.
    if (!StartsWith(list.Name(), names::kListOfStringPrefix))
        throw FormatError("expected a list of strings, found " + list.Name());
    const Value* items = list.Member("_items");
    std::int32_t size = Int32Member(list, "_size");
    if (!items) throw FormatError("list without _items");
    std::vector<std::string> result;
    if (items->IsNull()) {
        // A null item array is accepted as an empty list only if the size agrees.
        if (size != 0) throw FormatError("list without items has a size");
        return result;
    }
    const ArrayObject& array = graph.ArrayAt(*items);
    // The array may be longer than the list, as it holds spare capacity. With size 3 and 4
    // elements, the fourth is never looked at, so it may be null. The negative test comes first
    // because the cast would turn -1 into a huge number.
    if (size < 0 || static_cast<std::size_t>(size) > array.elements.size())
        throw FormatError("list size beyond its items");
    result.reserve(size);
    for (std::int32_t i = 0; i < size; ++i) {
        auto s = graph.StringViewAt(array.elements[static_cast<std::size_t>(i)]);
        if (!s) throw FormatError("list holds a null string");
        result.emplace_back(*s);
    }
    return result;
}

std::optional<std::map<std::string, std::int32_t>> ReadStringInt32Dictionary(const Graph& graph,
                                                                             const Value& value) {
    if (value.IsNull()) return std::nullopt;
    const ClassObject& dict = graph.ClassAt(value);
    if (!StartsWith(dict.Name(), names::kDictionaryStringPrefix) ||
        dict.Name().find(names::kInt32Argument) == std::string::npos)
        throw FormatError("expected a dictionary from string to integer, found " + dict.Name());
    std::map<std::string, std::int32_t> result;
    // Like the core library: a hash size of 0 means no entries, whatever else is there.
    if (Int32Member(dict, "HashSize") == 0) return result;
    const Value* pairs = dict.Member("KeyValuePairs");
    if (!pairs || pairs->IsNull()) throw FormatError("dictionary without its entries");
    // Entries share one layout, so the member positions are looked up once per layout.
    const ClassMetadata* layout = nullptr;
    int keyAt = -1, valueAt = -1;
    for (const Value& element : graph.ArrayAt(*pairs).elements) {
        if (element.IsNull()) throw FormatError("dictionary entry is null");
        const ClassObject& pair = graph.ClassAt(element);
        // The layout starts as null, so the first entry does the lookup; later ones repeat it only
        // when their metadata pointer differs.
        if (pair.metadata != layout) {
            layout = pair.metadata;
            keyAt = pair.MemberIndex("key");
            valueAt = pair.MemberIndex("value");
        }
        if (keyAt < 0 || valueAt < 0) throw FormatError("dictionary entry without key or value");
        const Value& value = pair.values[static_cast<std::size_t>(valueAt)];
        if (!value.Is(PrimitiveType::Int32)) throw FormatError("dictionary value is not a 32-bit integer");
        auto key = graph.StringViewAt(pair.values[static_cast<std::size_t>(keyAt)]);
        if (!key) throw FormatError("dictionary key is null");
        // Entries written in key order go in at the end without a search.
        std::size_t before = result.size();
        // The hint affects speed only: a key that sorts earlier is still put in its proper place.
        // A key already present leaves the map unchanged, and the unchanged size is how the
        // duplicate is noticed.
        result.emplace_hint(result.end(), *key, static_cast<std::int32_t>(value.integer));
        if (result.size() == before) throw FormatError("dictionary key stored twice");
    }
    return result;
}

}  // namespace nrbf
