/*
 * Serializes objects through a queue instead of by recursion. Root writes the header and the root
 * class at once; a member that is an object, list or dictionary takes an id, emits a reference and
 * queues a closure that writes the body later. Finish runs the queue first in, first out, and the
 * closures may add to it. Strings are the exception and are written in place on first use. One
 * counter supplies the ids of objects, strings and the library, so the order of calls decides the
 * numbering. Call Root first and Finish last, once each.
 */
#include "meta/nrbf/GraphWriter.h"

#include <array>

#include "meta/nrbf/DotNetNames.h"

namespace nrbf {
namespace {

MemberType Primitive(PrimitiveType p) { return MemberType::Primitive(p); }
MemberType SystemClass(const std::string& name) { return MemberType::SystemClass(name); }

// The members must match the order in which WriteStringList emits its values: items reference,
// size, version.
const ClassLayout kListLayout{names::kListOfString,
                              true,
                              {{"_items", MemberType::Of(BinaryType::StringArray)},
                               {"_size", Primitive(PrimitiveType::Int32)},
                               {"_version", Primitive(PrimitiveType::Int32)}}};

// A dictionary that has never held an entry has no bucket table, and the core library then
// writes no KeyValuePairs member at all.
const ClassLayout kEmptyDictionaryLayout{names::kDictionaryStringInt32,
                                         true,
                                         {{"Version", Primitive(PrimitiveType::Int32)},
                                          {"Comparer", SystemClass(names::kStringEqualityComparer)},
                                          {"HashSize", Primitive(PrimitiveType::Int32)}}};

// Shares its class name with the layout above but not its address, so the first filled and the
// first empty dictionary each write a full description.
const ClassLayout kDictionaryLayout{names::kDictionaryStringInt32,
                                    true,
                                    {{"Version", Primitive(PrimitiveType::Int32)},
                                     {"Comparer", SystemClass(names::kStringEqualityComparer)},
                                     {"HashSize", Primitive(PrimitiveType::Int32)},
                                     {"KeyValuePairs", SystemClass(names::kKeyValuePairStringInt32Array)}}};

// Has no members, so ClassRecord alone writes the whole comparer.
const ClassLayout kComparerLayout{names::kStringEqualityComparer, true, {}};

const ClassLayout kKeyValuePairLayout{
    names::kKeyValuePairStringInt32,
    true,
    {{"key", MemberType::Of(BinaryType::String)}, {"value", Primitive(PrimitiveType::Int32)}}};

// The bucket counts the core library's hash tables take: the smallest of these primes that
// holds the entries (larger counts fall back to an odd-number search, as it does).
std::int32_t HashSizeFor(std::size_t count) {
    static constexpr std::array<std::int32_t, 30> kPrimes{
        3,   7,   11,  17,  23,  29,  37,  47,  59,   71,   89,   107,  131,  163,  197,
        239, 293, 353, 431, 521, 631, 761, 919, 1103, 1327, 1597, 1931, 2333, 2801, 3371};
    // The table is ascending, so the first match is the smallest: 12 entries give 17, and exactly
    // 17 still give 17.
    for (std::int32_t p : kPrimes)
        if (static_cast<std::size_t>(p) >= count) return p;
    // Tries odd divisors only, which is enough because the search below passes odd numbers.
    auto isPrime = [](std::int64_t n) {
        for (std::int64_t d = 3; d * d <= n; d += 2)
            if (n % d == 0) return false;
        return true;
    };
    // Setting the low bit makes the start odd: 3372 entries start at 3373, which is prime and is
    // returned. Primes one above a multiple of 101 are passed over, so 3637 (36 * 101 + 1) gives
    // 3643.
    for (auto n = static_cast<std::int64_t>(count) | 1;; n += 2)
        if ((n - 1) % 101 != 0 && isPrime(n)) return static_cast<std::int32_t>(n);
}

}  // namespace

GraphWriter::GraphWriter(std::string libraryName) : libraryName_(std::move(libraryName)) {}

void GraphWriter::Reserve(std::size_t bytes, std::size_t strings) {
    out_.Bytes().reserve(bytes);
    stringIds_.reserve(strings);
}

void GraphWriter::Root(const ClassLayout& layout, const MemberWriter& members) {
    out_.U8(static_cast<std::uint8_t>(RecordType::SerializedStreamHeader));
    out_.I32(1);   // root id
    out_.I32(-1);  // header id
    out_.I32(1);   // major version
    out_.I32(0);   // minor version
    // Has to be the first id drawn, since the header above already names 1 as the root.
    std::int32_t id = NextId();
    if (!layout.system) LibraryId();  // the library record precedes its first class
    ClassRecord(id, layout);
    members(*this);
}

std::vector<std::uint8_t> GraphWriter::Finish() {
    while (!pending_.empty()) {
        // Taken off the queue before it runs, because the closure may push more work. If the root
        // references A and B, and A references C, the bodies come out as A, B, C.
        auto write = std::move(pending_.front());
        pending_.pop_front();
        write();
    }
    out_.U8(static_cast<std::uint8_t>(RecordType::MessageEnd));
    return std::move(out_.Bytes());
}

// The first call emits the library record on the spot, so it has to fall between two other
// records; later calls only return the id.
std::int32_t GraphWriter::LibraryId() {
    if (libraryId_ == 0) {
        libraryId_ = NextId();
        out_.U8(static_cast<std::uint8_t>(RecordType::BinaryLibrary));
        out_.I32(libraryId_);
        out_.LengthPrefixedString(libraryName_);
    }
    return libraryId_;
}

// Writes the head of a class record; the caller must follow it at once with one value per member.
// The first object of a layout carries the description, and its id is what later objects name as
// their metadata.
void GraphWriter::ClassRecord(std::int32_t id, const ClassLayout& layout) {
    auto known = metadataIds_.find(&layout);
    if (known != metadataIds_.end()) {
        out_.U8(static_cast<std::uint8_t>(RecordType::ClassWithId));
        out_.I32(id);
        out_.I32(known->second);
        return;
    }
    metadataIds_.emplace(&layout, id);
    out_.U8(static_cast<std::uint8_t>(layout.system ? RecordType::SystemClassWithMembersAndTypes
                                                    : RecordType::ClassWithMembersAndTypes));
    out_.I32(id);
    out_.LengthPrefixedString(layout.name);
    out_.I32(static_cast<std::int32_t>(layout.members.size()));
    for (const auto& m : layout.members) out_.LengthPrefixedString(m.name);
    // Kind bytes for all members go out before any extra type data, the order ReadClass expects.
    for (const auto& m : layout.members) out_.U8(static_cast<std::uint8_t>(m.type.type));
    for (const auto& m : layout.members) {
        switch (m.type.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                out_.U8(static_cast<std::uint8_t>(m.type.primitive));
                break;
            case BinaryType::SystemClass:
                out_.LengthPrefixedString(m.type.className);
                break;
            case BinaryType::Class:
                out_.LengthPrefixedString(m.type.className);
                out_.I32(LibraryId());
                break;
            default:
                break;
        }
    }
    // Adds just the id here, because Root and Object call LibraryId before the record of a
    // non-system class begins.
    if (!layout.system) out_.I32(LibraryId());
}

void GraphWriter::Bool(bool v) { out_.U8(v ? 1 : 0); }

void GraphWriter::Int32(std::int32_t v) { out_.I32(v); }

void GraphWriter::String(std::string_view s) {
    // The map keys are views of the caller's text, not copies. The 0 is a placeholder until a new
    // string gets its id; a repeated string draws none.
    auto [it, isNew] = stringIds_.try_emplace(s, 0);
    if (!isNew) {
        out_.U8(static_cast<std::uint8_t>(RecordType::MemberReference));
        out_.I32(it->second);
        return;
    }
    it->second = NextId();
    out_.U8(static_cast<std::uint8_t>(RecordType::BinaryObjectString));
    out_.I32(it->second);
    out_.LengthPrefixedString(s);
}

void GraphWriter::Null() { out_.U8(static_cast<std::uint8_t>(RecordType::ObjectNull)); }

// The id must already come from NextId, as the reference goes out now and the body only when
// Finish reaches it.
void GraphWriter::Reference(std::int32_t id, std::function<void()> writeLater) {
    out_.U8(static_cast<std::uint8_t>(RecordType::MemberReference));
    out_.I32(id);
    pending_.push_back(std::move(writeLater));
}

void GraphWriter::Object(const ClassLayout& layout, MemberWriter members) {
    std::int32_t id = NextId();
    // The layout is captured by reference and the member writer is moved in, so the writer belongs
    // to the queue while the layout stays the caller's.
    Reference(id, [this, id, &layout, members = std::move(members)] {
        if (!layout.system) LibraryId();
        ClassRecord(id, layout);
        members(*this);
    });
}

void GraphWriter::StringList(const std::vector<std::string>& items) {
    std::int32_t id = NextId();
    // The list must also stay unchanged until Finish: its size and its elements are written by two
    // separate queued steps.
    Reference(id, [this, id, &items] { WriteStringList(id, items); });
}

void GraphWriter::WriteStringList(std::int32_t id, const std::vector<std::string>& items) {
    ClassRecord(id, kListLayout);
    // Empty lists share one empty array, as they share one in the core library.
    if (items.empty() && emptyArrayId_ != 0) {
        out_.U8(static_cast<std::uint8_t>(RecordType::MemberReference));
        out_.I32(emptyArrayId_);
    } else {
        std::int32_t arrayId = NextId();
        // Noted as soon as the id exists, so a second empty list can refer to the array even while
        // its body is still queued.
        if (items.empty()) emptyArrayId_ = arrayId;
        Reference(arrayId, [this, arrayId, &items] { WriteStringArray(arrayId, items); });
    }
    Int32(static_cast<std::int32_t>(items.size()));  // _size
    Int32(static_cast<std::int32_t>(items.size()));  // _version: one change per item added
}

void GraphWriter::WriteStringArray(std::int32_t id, const std::vector<std::string>& items) {
    out_.U8(static_cast<std::uint8_t>(RecordType::ArraySingleString));
    out_.I32(id);
    out_.I32(static_cast<std::int32_t>(items.size()));
    for (const auto& s : items) String(s);
}

void GraphWriter::StringInt32Dictionary(const std::map<std::string, std::int32_t>& entries) {
    std::int32_t id = NextId();
    Reference(id, [this, id, &entries] { WriteDictionary(id, entries); });
}

// Emits Version, Comparer and HashSize, plus the pairs reference if there are entries. The layout
// chosen here must agree with the early return below.
void GraphWriter::WriteDictionary(std::int32_t id, const std::map<std::string, std::int32_t>& entries) {
    ClassRecord(id, entries.empty() ? kEmptyDictionaryLayout : kDictionaryLayout);
    Int32(static_cast<std::int32_t>(entries.size()));  // Version: one change per entry added
    // Every dictionary of string keys shares the one default comparer instance.
    if (comparerId_ != 0) {
        out_.U8(static_cast<std::uint8_t>(RecordType::MemberReference));
        out_.I32(comparerId_);
    } else {
        // Set before the comparer is written, so dictionaries handled in the meantime refer to the
        // same id.
        comparerId_ = NextId();
        Reference(comparerId_, [this, cid = comparerId_] { ClassRecord(cid, kComparerLayout); });
    }
    if (entries.empty()) {
        Int32(0);  // HashSize
        return;
    }
    Int32(HashSizeFor(entries.size()));
    std::int32_t arrayId = NextId();
    Reference(arrayId, [this, arrayId, &entries] { WriteKeyValuePairs(arrayId, entries); });
}

// Writes a one-dimensional array whose elements are complete class records. The map yields its
// keys in sorted order, so the output does not depend on the order of insertion.
void GraphWriter::WriteKeyValuePairs(std::int32_t id, const std::map<std::string, std::int32_t>& entries) {
    out_.U8(static_cast<std::uint8_t>(RecordType::BinaryArray));
    out_.I32(id);
    out_.U8(static_cast<std::uint8_t>(BinaryArrayType::Single));
    out_.I32(1);  // rank
    out_.I32(static_cast<std::int32_t>(entries.size()));
    out_.U8(static_cast<std::uint8_t>(BinaryType::SystemClass));
    out_.LengthPrefixedString(names::kKeyValuePairStringInt32);
    for (const auto& [key, value] : entries) {
        // Structs are written in place and take negative ids.
        ClassRecord(-NextId(), kKeyValuePairLayout);
        String(key);
        Int32(value);
    }
}

}  // namespace nrbf
