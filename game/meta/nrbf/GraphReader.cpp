/*
 * Decodes a byte span into a Graph in one forward pass. ReadGraph makes a Reader for the call; it
 * copies the input, checks the header and takes records until the end marker. Class and array
 * records put their values into one shared pool, and each finished object is filed under its id by
 * Store. Objects written inside others recurse through ReadObjectRecord, one depth step per
 * nesting. References stay plain ids, since their target may come later in the stream. Only when
 * the last record is in do the objects get pointers to their values.
 */
#include "meta/nrbf/GraphReader.h"

#include <algorithm>
#include <bit>

#include "meta/nrbf/ByteReader.h"
#include "meta/nrbf/FormatError.h"

namespace nrbf {
namespace {

// Nested inline records (structs inside structs, arrays inside members) beyond this depth
// are refused rather than risk the stack on crafted input.
constexpr int kMaxDepth = 64;

// Good for a single Read, which moves the graph out. While records are being read, an object knows
// its values only by `first` and `count`, because the pool may move whenever it grows.
class Reader {
public:
    // All arrays draw on one element budget: a stream of 1000 bytes may declare 2 * 1000 + 4096 =
    // 6096 elements in total, however they are split between arrays.
    explicit Reader(std::span<const std::uint8_t> bytes) : elementBudget_(2 * bytes.size() + 4096) {
        graph_.bytes.assign(bytes.begin(), bytes.end());
        // Decoding runs over the graph's own copy of the input, so this has to follow the assign.
        in_ = ByteReader(graph_.bytes);
        // Ids of writers count from 1 up (and down, for structs); every record takes at least
        // 5 bytes, so ids below this bound fit the dense tables.
        denseLimit_ = bytes.size() / 5 + 2;
        graph_.objects.reserve(bytes.size() / 16 + 4);
        graph_.pool.reserve(bytes.size() / 8 + 4);
    }

    Graph Read() {
        ReadHeader();
        for (;;) {
            auto type = static_cast<RecordType>(in_.U8());
            if (type == RecordType::MessageEnd) break;
            // A library record defines no object, so it is consumed here and in the two loops that
            // read values; ReadObjectRecord would reject it.
            if (type == RecordType::BinaryLibrary) {
                ReadLibrary();
                continue;
            }
            ReadObjectRecord(type, 0);
        }
        // Pointers into the pool are set only now: an earlier one would dangle after the next
        // Reserve that reallocates.
        for (Object& o : graph_.objects) {
            if (auto* c = std::get_if<ClassObject>(&o)) c->values = {graph_.pool.data() + c->first, c->count};
            if (auto* a = std::get_if<ArrayObject>(&o))
                a->elements = {graph_.pool.data() + a->first, a->count};
        }
        graph_.Root();  // the root must exist and be a class
        // The graph is moved rather than copied because the pointers set above refer to its own
        // pool storage.
        return std::move(graph_);
    }

private:
    void ReadHeader() {
        if (static_cast<RecordType>(in_.U8()) != RecordType::SerializedStreamHeader)
            throw FormatError("not an object-graph stream (no header record)");
        // Kept as a bare id, because no object has been read yet; Read looks the root up at the
        // end.
        graph_.rootId = in_.I32();
        in_.I32();  // header id: only meaningful for remoting messages
        std::int32_t major = in_.I32();
        std::int32_t minor = in_.I32();
        if (major != 1 || minor != 0)
            throw FormatError("unsupported stream version " + std::to_string(major) + "." +
                              std::to_string(minor));
    }

    void ReadLibrary() {
        std::int32_t id = in_.I32();
        std::string name = in_.LengthPrefixedString();
        if (!graph_.libraries.emplace(id, std::move(name)).second)
            throw FormatError("library id " + std::to_string(id) + " defined twice");
    }

    // Libraries are looked up as soon as a class names one, so a library record has to come before
    // its first use.
    void CheckLibrary(std::int32_t id) const {
        if (!graph_.libraries.contains(id)) throw FormatError("unknown library id " + std::to_string(id));
    }

    // Must be called before the matching Reserve. A few bytes can announce a huge run of nulls, so
    // the length of an array alone says little about the input behind it.
    void Spend(std::size_t elements) {
        if (elements > elementBudget_) throw FormatError("more array elements than the stream can hold");
        elementBudget_ -= elements;
    }

    // Files an object under its id. Tables hold the object's index plus one, leaving 0 to mean a
    // free id, so the first object is stored as 1. Containers call this after their contents,
    // which puts nested objects ahead of the object around them in `objects`.
    void Store(std::int32_t id, Object object) {
        std::uint32_t* slot = nullptr;
        auto dense = [&](std::vector<std::uint32_t>& table, std::size_t at) {
            // Doubling keeps rising ids cheap, while at + 1 covers a jump: a table of 4 grows to 8
            // for id 4, but to 21 for id 20.
            if (at >= table.size()) table.resize(std::max(at + 1, 2 * table.size()));
            slot = &table[at];
        };
        // With 1000 input bytes the limit is 202, so ids 1 to 201 and -1 to -201 use the vectors
        // and the rest go to the map. A huge id therefore cannot force a huge table.
        if (id > 0 && static_cast<std::size_t>(id) < denseLimit_)
            dense(graph_.positiveIds, static_cast<std::size_t>(id));
        else if (id < 0 && id > -static_cast<std::int64_t>(denseLimit_))
            dense(graph_.negativeIds, static_cast<std::size_t>(-static_cast<std::int64_t>(id)));
        else
            slot = &graph_.otherIds[id];
        if (*slot != 0) throw FormatError("object id " + std::to_string(id) + " defined twice");
        graph_.objects.push_back(std::move(object));
        *slot = static_cast<std::uint32_t>(graph_.objects.size());
    }

    // Reserves `count` values in the pool and returns where they start.
    std::uint32_t Reserve(std::size_t count) {
        // An index is returned because it stays valid when the pool reallocates.
        auto first = static_cast<std::uint32_t>(graph_.pool.size());
        graph_.pool.resize(graph_.pool.size() + count);
        return first;
    }

    // Reads a record that defines an object and returns the object's id.
    std::int32_t ReadObjectRecord(RecordType type, int depth) {
        // Top-level records have depth 0, so 64 levels of nesting are accepted and the 65th
        // throws.
        if (depth > kMaxDepth) throw FormatError("records nested too deeply");
        switch (type) {
            case RecordType::ClassWithId:
                return ReadClassWithId(depth);
            case RecordType::SystemClassWithMembers:
                return ReadClass(false, false, depth);
            case RecordType::ClassWithMembers:
                return ReadClass(false, true, depth);
            case RecordType::SystemClassWithMembersAndTypes:
                return ReadClass(true, false, depth);
            case RecordType::ClassWithMembersAndTypes:
                return ReadClass(true, true, depth);
            case RecordType::BinaryObjectString: {
                std::int32_t id = in_.I32();
                Store(id, StringObject{in_.LengthPrefixedStringView()});
                return id;
            }
            case RecordType::BinaryArray:
                return ReadBinaryArray(depth);
            case RecordType::ArraySinglePrimitive:
                return ReadArraySinglePrimitive();
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                return ReadArraySingle(depth);
            // Also reached by a null, a reference or a boxed primitive at the top level, and by a
            // null run standing where a class member is expected.
            default:
                throw FormatError("unexpected record type " + std::to_string(static_cast<int>(type)) +
                                  " at byte " + std::to_string(in_.Position() - 1));
        }
    }

    // Reads the extra data that follows a type's kind byte. The caller has already consumed that
    // byte, since class records store all kind bytes first. String, object and their array kinds
    // have no extra data.
    MemberType ReadMemberTypeInfo(BinaryType type) {
        MemberType t;
        t.type = type;
        switch (type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                t.primitive = ReadPrimitiveType();
                break;
            case BinaryType::SystemClass:
                t.className = in_.LengthPrefixedString();
                break;
            case BinaryType::Class:
                t.className = in_.LengthPrefixedString();
                t.libraryId = in_.I32();
                CheckLibrary(t.libraryId);
                break;
            case BinaryType::String:
            case BinaryType::Object:
            case BinaryType::ObjectArray:
            case BinaryType::StringArray:
                break;
            default:
                throw FormatError("unknown member type " + std::to_string(static_cast<int>(type)));
        }
        return t;
    }

    // Lets Null (17) and String (18) through as known codes; ReadPrimitive and
    // ReadPrimitiveElements throw on them when a value would have to be read.
    PrimitiveType ReadPrimitiveType() {
        std::uint8_t p = in_.U8();
        if (p < 1 || p > 18 || p == 4) throw FormatError("unknown primitive type " + std::to_string(p));
        return static_cast<PrimitiveType>(p);
    }

    // Reads a class record that brings its own description, then its values. Without type
    // information memberTypes stays empty, and ReadClassValues then expects a full record for each
    // member.
    std::int32_t ReadClass(bool typed, bool hasLibrary, int depth) {
        auto owned = std::make_unique<ClassMetadata>();
        ClassMetadata* meta = owned.get();
        // The graph owns the description through a pointer, so `meta` stays valid when nested
        // classes append to this vector.
        graph_.metadata.push_back(std::move(owned));
        std::int32_t id = in_.I32();
        meta->name = in_.LengthPrefixedString();
        std::int32_t count = in_.Count("member count");
        // Every member costs at least one byte of name, which bounds the reservations below.
        if (static_cast<std::size_t>(count) > in_.Remaining())
            throw FormatError("member count beyond the stream");
        meta->memberNames.reserve(count);
        for (std::int32_t i = 0; i < count; ++i) meta->memberNames.push_back(in_.LengthPrefixedString());
        if (typed) {
            std::vector<BinaryType> kinds(count);
            // The stream holds the kind bytes of all members first and the extra data of all
            // members after them, so two passes are needed.
            for (auto& k : kinds) k = static_cast<BinaryType>(in_.U8());
            meta->memberTypes.reserve(count);
            for (auto k : kinds) meta->memberTypes.push_back(ReadMemberTypeInfo(k));
        }
        if (hasLibrary) {
            meta->libraryId = in_.I32();
            CheckLibrary(*meta->libraryId);
        }
        // Registered before the values are read, so that an object nested in this one can already
        // reuse the description through ClassWithId.
        if (!metadata_.emplace(id, meta).second)
            throw FormatError("object id " + std::to_string(id) + " defined twice");
        return ReadClassValues(id, meta, depth);
    }

    // Reuses the description of an earlier class record, named by the id of the object that
    // introduced it. That record must already have been started, or this throws.
    std::int32_t ReadClassWithId(int depth) {
        std::int32_t id = in_.I32();
        std::int32_t metadataId = in_.I32();
        auto it = metadata_.find(metadataId);
        if (it == metadata_.end())
            throw FormatError("class refers to unknown metadata " + std::to_string(metadataId));
        return ReadClassValues(id, it->second, depth);
    }

    // Claims the object's slots first, then fills them. With 10 values in the pool, a class of
    // three members takes slots 10 to 12, and a two-member object nested in it takes 13 and 14.
    std::int32_t ReadClassValues(std::int32_t id, const ClassMetadata* meta, int depth) {
        ClassObject object;
        object.metadata = meta;
        object.count = static_cast<std::uint32_t>(meta->memberNames.size());
        object.first = Reserve(object.count);
        // Values go in by index: objects nested in a member add their own values behind these.
        for (std::size_t i = 0; i < object.count; ++i) {
            // The value is complete before the pool is indexed below; a nested record can
            // reallocate the pool, so a reference to the slot taken here could dangle.
            Value v = !meta->memberTypes.empty() && meta->memberTypes[i].type == BinaryType::Primitive
                          ? ReadPrimitive(meta->memberTypes[i].primitive)
                          : ReadValueRecord(depth);
            graph_.pool[object.first + i] = v;
        }
        Store(id, std::move(object));
        return id;
    }

    // Reads a bare value with no record byte in front. Every type shares the 64-bit `integer`
    // field, and `primitive` tells how to interpret it.
    Value ReadPrimitive(PrimitiveType t) {
        Value v;
        v.kind = Value::Kind::Primitive;
        v.primitive = t;
        switch (t) {
            case PrimitiveType::Boolean:
                v.integer = in_.U8() != 0;
                break;
            case PrimitiveType::Byte:
                v.integer = in_.U8();
                break;
            case PrimitiveType::SByte:
                v.integer = in_.I8();
                break;
            case PrimitiveType::Int16:
                v.integer = in_.I16();
                break;
            case PrimitiveType::UInt16:
                v.integer = in_.U16();
                break;
            case PrimitiveType::Int32:
                v.integer = in_.I32();
                break;
            case PrimitiveType::UInt32:
                v.integer = in_.U32();
                break;
            case PrimitiveType::Int64:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime:
                v.integer = in_.I64();
                break;
            case PrimitiveType::UInt64:
                // Keeps the bit pattern, so values from 2^63 up appear negative: 2^64 - 1 is held
                // as -1.
                v.integer = static_cast<std::int64_t>(in_.U64());
                break;
            case PrimitiveType::Single:
                // Widened to double before its bits are stored, so Single and Double are decoded
                // alike: 1.0f becomes the bits of 1.0.
                v.integer = std::bit_cast<std::int64_t>(static_cast<double>(in_.F32()));
                break;
            case PrimitiveType::Double:
                v.integer = static_cast<std::int64_t>(in_.U64());
                break;
            case PrimitiveType::Char:
                // Read to move past the character; the value records only its type. Decimal is
                // handled the same way.
                in_.Utf8Char();
                break;
            case PrimitiveType::Decimal:
                in_.LengthPrefixedString();
                break;  // kept as text on the wire
            default:
                throw FormatError("primitive type " + std::to_string(static_cast<int>(t)) +
                                  " has no inline value");
        }
        return v;
    }

    // A member or array element that is a record of its own: null, reference, boxed
    // primitive, or an object written in place.
    Value ReadValueRecord(int depth) {
        // Loops because library records may stand before the value and yield none themselves.
        for (;;) {
            auto type = static_cast<RecordType>(in_.U8());
            switch (type) {
                case RecordType::BinaryLibrary:
                    ReadLibrary();
                    continue;
                case RecordType::ObjectNull:
                    return Value::Null();
                case RecordType::MemberReference:
                    return Value::Reference(in_.I32());
                case RecordType::MemberPrimitiveTyped:
                    return ReadPrimitive(ReadPrimitiveType());
                default:
                    // An object written in place becomes a reference to its id, so users of the
                    // graph need not tell it from one written elsewhere.
                    return Value::Reference(ReadObjectRecord(type, depth + 1));
            }
        }
    }

    // Elements of an array whose items are records; runs of nulls may be compressed. The
    // count has been spent from the budget, so the reservation is bounded.
    ArrayObject ReadElementRecords(std::size_t count, int depth) {
        ArrayObject array;
        array.count = static_cast<std::uint32_t>(count);
        array.first = Reserve(count);  // all null until filled
        std::size_t filled = 0;
        // Ends exactly when all slots are accounted for, so an empty array reads no records at
        // all.
        while (filled < count) {
            auto type = static_cast<RecordType>(in_.U8());
            std::size_t nulls = 0;
            if (type == RecordType::ObjectNullMultiple256)
                nulls = in_.U8();
            else if (type == RecordType::ObjectNullMultiple)
                nulls = static_cast<std::size_t>(in_.Count("null run"));
            if (type == RecordType::ObjectNullMultiple256 || type == RecordType::ObjectNullMultiple) {
                // Compared with the room left: with 7 of 10 slots filled, a run of 3 fits and a
                // run of 4 throws. The skipped slots keep the null they were reserved with.
                if (nulls > count - filled) throw FormatError("run of nulls past the end of an array");
                filled += nulls;
                continue;
            }
            Value v;
            switch (type) {
                case RecordType::BinaryLibrary:
                    ReadLibrary();
                    // Continues the outer loop, so a library record uses up no slot.
                    continue;
                case RecordType::ObjectNull:
                    v = Value::Null();
                    break;
                case RecordType::MemberReference:
                    v = Value::Reference(in_.I32());
                    break;
                case RecordType::MemberPrimitiveTyped:
                    v = ReadPrimitive(ReadPrimitiveType());
                    break;
                default:
                    v = Value::Reference(ReadObjectRecord(type, depth + 1));
                    break;
            }
            graph_.pool[array.first + filled++] = v;
        }
        return array;
    }

    std::int32_t ReadArraySingle(int depth) {
        std::int32_t id = in_.I32();
        std::size_t length = static_cast<std::size_t>(in_.Count("array length"));
        Spend(length);
        Store(id, ReadElementRecords(length, depth));
        return id;
    }

    // The fewest bytes one element can take. Char and Decimal vary in length and count as 1, their
    // lower bound.
    static std::size_t MinimumSize(PrimitiveType t) {
        switch (t) {
            case PrimitiveType::Int16:
            case PrimitiveType::UInt16:
                return 2;
            case PrimitiveType::Int32:
            case PrimitiveType::UInt32:
            case PrimitiveType::Single:
                return 4;
            case PrimitiveType::Int64:
            case PrimitiveType::UInt64:
            case PrimitiveType::Double:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime:
                return 8;
            default:
                return 1;
        }
    }

    // Elements are packed back to back without record bytes, so the length can be checked against
    // the input before anything is reserved.
    ArrayObject ReadPrimitiveElements(std::size_t length, PrimitiveType t) {
        if (t == PrimitiveType::Null || t == PrimitiveType::String)
            throw FormatError("array of primitive type " + std::to_string(static_cast<int>(t)));
        // Dividing avoids an overflowing product: with 100 bytes left, at most 25 Int32 elements
        // pass.
        if (length > in_.Remaining() / MinimumSize(t))
            throw FormatError("primitive array longer than the stream");
        Spend(length);
        ArrayObject array;
        array.count = static_cast<std::uint32_t>(length);
        array.first = Reserve(length);
        for (std::size_t i = 0; i < length; ++i) graph_.pool[array.first + i] = ReadPrimitive(t);
        return array;
    }

    std::int32_t ReadArraySinglePrimitive() {
        std::int32_t id = in_.I32();
        std::size_t length = static_cast<std::size_t>(in_.Count("array length"));
        PrimitiveType t = ReadPrimitiveType();
        Store(id, ReadPrimitiveElements(length, t));
        return id;
    }

    // Handles every array shape as one flat run of elements: a 3 by 4 rectangle is read as 12.
    // Only the total is kept, not the rank or the separate lengths.
    std::int32_t ReadBinaryArray(int depth) {
        std::int32_t id = in_.I32();
        auto shape = static_cast<BinaryArrayType>(in_.U8());
        if (static_cast<std::uint8_t>(shape) > static_cast<std::uint8_t>(BinaryArrayType::RectangularOffset))
            throw FormatError("unknown array shape");
        std::int32_t rank = in_.Count("array rank");
        if (rank < 1 || rank > 32) throw FormatError("array rank out of range");
        std::size_t total = 1;
        for (std::int32_t i = 0; i < rank; ++i) {
            auto n = static_cast<std::size_t>(in_.Count("array length"));
            // Tested before multiplying, so the product cannot overflow. Lengths of 2^20 and 2^20
            // just pass, and a further length of 2 throws. A zero length makes the total 0 for
            // good.
            if (n != 0 && total > (std::size_t{1} << 40) / n) throw FormatError("array too large");
            total *= n;
        }
        bool offsets = shape == BinaryArrayType::SingleOffset || shape == BinaryArrayType::JaggedOffset ||
                       shape == BinaryArrayType::RectangularOffset;
        // Lower bounds are dropped, but must be consumed to reach the element type.
        if (offsets)
            for (std::int32_t i = 0; i < rank; ++i) in_.I32();
        MemberType element = ReadMemberTypeInfo(static_cast<BinaryType>(in_.U8()));
        if (element.type == BinaryType::Primitive) {
            Store(id, ReadPrimitiveElements(total, element.primitive));
        } else {
            Spend(total);
            Store(id, ReadElementRecords(total, depth));
        }
        return id;
    }

    Graph graph_;
    // Starts on an empty span; the constructor points it at the copied bytes.
    ByteReader in_{{}};
    std::size_t denseLimit_ = 0;
    // Looks up descriptions by the id of the object that introduced them; graph_.metadata owns
    // what these pointers refer to.
    std::unordered_map<std::int32_t, const ClassMetadata*> metadata_;
    std::size_t elementBudget_;
};

}  // namespace

Graph ReadGraph(std::span<const std::uint8_t> bytes) { return Reader(bytes).Read(); }

}  // namespace nrbf
