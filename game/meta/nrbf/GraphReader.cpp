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

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes)
        : in_(bytes), elementBudget_(2 * bytes.size() + 4096) {}

    Graph Read() {
        ReadHeader();
        for (;;) {
            auto type = static_cast<RecordType>(in_.U8());
            if (type == RecordType::MessageEnd) break;
            if (type == RecordType::BinaryLibrary) {
                ReadLibrary();
                continue;
            }
            ReadObjectRecord(type, 0);
        }
        graph_.Root();  // the root must exist and be a class
        return std::move(graph_);
    }

private:
    void ReadHeader() {
        if (static_cast<RecordType>(in_.U8()) != RecordType::SerializedStreamHeader)
            throw FormatError("not an object-graph stream (no header record)");
        graph_.rootId = in_.I32();
        in_.I32();  // header id: only meaningful for remoting messages
        std::int32_t major = in_.I32();
        std::int32_t minor = in_.I32();
        if (major != 1 || minor != 0)
            throw FormatError("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor));
    }

    void ReadLibrary() {
        std::int32_t id = in_.I32();
        std::string name = in_.LengthPrefixedString();
        if (!graph_.libraries.emplace(id, std::move(name)).second)
            throw FormatError("library id " + std::to_string(id) + " defined twice");
    }

    void CheckLibrary(std::int32_t id) const {
        if (!graph_.libraries.contains(id)) throw FormatError("unknown library id " + std::to_string(id));
    }

    void Spend(std::size_t elements) {
        if (elements > elementBudget_) throw FormatError("more array elements than the stream can hold");
        elementBudget_ -= elements;
    }

    void Store(std::int32_t id, Object object) {
        if (!graph_.objects.emplace(id, std::move(object)).second)
            throw FormatError("object id " + std::to_string(id) + " defined twice");
    }

    // Reads a record that defines an object and returns the object's id.
    std::int32_t ReadObjectRecord(RecordType type, int depth) {
        if (depth > kMaxDepth) throw FormatError("records nested too deeply");
        switch (type) {
            case RecordType::ClassWithId: return ReadClassWithId(depth);
            case RecordType::SystemClassWithMembers: return ReadClass(false, false, depth);
            case RecordType::ClassWithMembers: return ReadClass(false, true, depth);
            case RecordType::SystemClassWithMembersAndTypes: return ReadClass(true, false, depth);
            case RecordType::ClassWithMembersAndTypes: return ReadClass(true, true, depth);
            case RecordType::BinaryObjectString: {
                std::int32_t id = in_.I32();
                Store(id, StringObject{in_.LengthPrefixedString()});
                return id;
            }
            case RecordType::BinaryArray: return ReadBinaryArray(depth);
            case RecordType::ArraySinglePrimitive: return ReadArraySinglePrimitive();
            case RecordType::ArraySingleObject: return ReadArraySingle(false, depth);
            case RecordType::ArraySingleString: return ReadArraySingle(true, depth);
            default:
                throw FormatError("unexpected record type " + std::to_string(static_cast<int>(type)) +
                                  " at byte " + std::to_string(in_.Position() - 1));
        }
    }

    MemberType ReadMemberTypeInfo(BinaryType type) {
        MemberType t;
        t.type = type;
        switch (type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                t.primitive = ReadPrimitiveType();
                break;
            case BinaryType::SystemClass: t.className = in_.LengthPrefixedString(); break;
            case BinaryType::Class:
                t.className = in_.LengthPrefixedString();
                t.libraryId = in_.I32();
                CheckLibrary(t.libraryId);
                break;
            case BinaryType::String:
            case BinaryType::Object:
            case BinaryType::ObjectArray:
            case BinaryType::StringArray: break;
            default: throw FormatError("unknown member type " + std::to_string(static_cast<int>(type)));
        }
        return t;
    }

    PrimitiveType ReadPrimitiveType() {
        std::uint8_t p = in_.U8();
        if (p < 1 || p > 18 || p == 4) throw FormatError("unknown primitive type " + std::to_string(p));
        return static_cast<PrimitiveType>(p);
    }

    std::int32_t ReadClass(bool typed, bool hasLibrary, int depth) {
        auto meta = std::make_shared<ClassMetadata>();
        std::int32_t id = in_.I32();
        meta->name = in_.LengthPrefixedString();
        std::int32_t count = in_.Count("member count");
        // Every member costs at least one byte of name, which bounds the reservations below.
        if (static_cast<std::size_t>(count) > in_.Remaining()) throw FormatError("member count beyond the stream");
        meta->memberNames.reserve(count);
        for (std::int32_t i = 0; i < count; ++i) meta->memberNames.push_back(in_.LengthPrefixedString());
        if (typed) {
            std::vector<BinaryType> kinds(count);
            for (auto& k : kinds) k = static_cast<BinaryType>(in_.U8());
            meta->memberTypes.reserve(count);
            for (auto k : kinds) meta->memberTypes.push_back(ReadMemberTypeInfo(k));
        }
        if (hasLibrary) {
            meta->libraryId = in_.I32();
            CheckLibrary(*meta->libraryId);
        }
        if (!metadata_.emplace(id, meta).second)
            throw FormatError("object id " + std::to_string(id) + " defined twice");
        return ReadClassValues(id, std::move(meta), depth);
    }

    std::int32_t ReadClassWithId(int depth) {
        std::int32_t id = in_.I32();
        std::int32_t metadataId = in_.I32();
        auto it = metadata_.find(metadataId);
        if (it == metadata_.end()) throw FormatError("class refers to unknown metadata " + std::to_string(metadataId));
        return ReadClassValues(id, it->second, depth);
    }

    std::int32_t ReadClassValues(std::int32_t id, std::shared_ptr<const ClassMetadata> meta, int depth) {
        ClassObject object;
        object.values.reserve(meta->memberNames.size());
        for (std::size_t i = 0; i < meta->memberNames.size(); ++i) {
            if (!meta->memberTypes.empty() && meta->memberTypes[i].type == BinaryType::Primitive)
                object.values.push_back(ReadPrimitive(meta->memberTypes[i].primitive));
            else
                object.values.push_back(ReadValueRecord(depth));
        }
        object.metadata = std::move(meta);
        Store(id, std::move(object));
        return id;
    }

    Value ReadPrimitive(PrimitiveType t) {
        Value v;
        v.kind = Value::Kind::Primitive;
        v.primitive = t;
        switch (t) {
            case PrimitiveType::Boolean: v.integer = in_.U8() != 0; break;
            case PrimitiveType::Byte: v.integer = in_.U8(); break;
            case PrimitiveType::SByte: v.integer = in_.I8(); break;
            case PrimitiveType::Int16: v.integer = in_.I16(); break;
            case PrimitiveType::UInt16: v.integer = in_.U16(); break;
            case PrimitiveType::Int32: v.integer = in_.I32(); break;
            case PrimitiveType::UInt32: v.integer = in_.U32(); break;
            case PrimitiveType::Int64:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime: v.integer = in_.I64(); break;
            case PrimitiveType::UInt64: v.integer = static_cast<std::int64_t>(in_.U64()); break;
            case PrimitiveType::Single: v.integer = std::bit_cast<std::int64_t>(static_cast<double>(in_.F32())); break;
            case PrimitiveType::Double: v.integer = static_cast<std::int64_t>(in_.U64()); break;
            case PrimitiveType::Char: in_.Utf8Char(); break;
            case PrimitiveType::Decimal: in_.LengthPrefixedString(); break;  // kept as text on the wire
            default: throw FormatError("primitive type " + std::to_string(static_cast<int>(t)) + " has no inline value");
        }
        return v;
    }

    // A member or array element that is a record of its own: null, reference, boxed
    // primitive, or an object written in place.
    Value ReadValueRecord(int depth) {
        for (;;) {
            auto type = static_cast<RecordType>(in_.U8());
            switch (type) {
                case RecordType::BinaryLibrary: ReadLibrary(); continue;
                case RecordType::ObjectNull: return Value::Null();
                case RecordType::MemberReference: return Value::Reference(in_.I32());
                case RecordType::MemberPrimitiveTyped: return ReadPrimitive(ReadPrimitiveType());
                default: return Value::Reference(ReadObjectRecord(type, depth + 1));
            }
        }
    }

    // Elements of an array whose items are records; runs of nulls may be compressed.
    std::vector<Value> ReadElementRecords(std::size_t count, int depth) {
        std::vector<Value> elements;
        elements.reserve(std::min(count, in_.Remaining()));
        while (elements.size() < count) {
            auto type = static_cast<RecordType>(in_.U8());
            std::size_t nulls = 0;
            if (type == RecordType::ObjectNullMultiple256) nulls = in_.U8();
            else if (type == RecordType::ObjectNullMultiple) nulls = static_cast<std::size_t>(in_.Count("null run"));
            if (type == RecordType::ObjectNullMultiple256 || type == RecordType::ObjectNullMultiple) {
                if (nulls > count - elements.size()) throw FormatError("run of nulls past the end of an array");
                elements.resize(elements.size() + nulls);
                continue;
            }
            switch (type) {
                case RecordType::BinaryLibrary: ReadLibrary(); continue;
                case RecordType::ObjectNull: elements.push_back(Value::Null()); break;
                case RecordType::MemberReference: elements.push_back(Value::Reference(in_.I32())); break;
                case RecordType::MemberPrimitiveTyped: elements.push_back(ReadPrimitive(ReadPrimitiveType())); break;
                default: elements.push_back(Value::Reference(ReadObjectRecord(type, depth + 1))); break;
            }
        }
        return elements;
    }

    std::int32_t ReadArraySingle(bool strings, int depth) {
        std::int32_t id = in_.I32();
        std::size_t length = static_cast<std::size_t>(in_.Count("array length"));
        Spend(length);
        ArrayObject array{ReadElementRecords(length, depth)};
        (void)strings;  // the element records say what they are
        Store(id, std::move(array));
        return id;
    }

    static std::size_t MinimumSize(PrimitiveType t) {
        switch (t) {
            case PrimitiveType::Int16:
            case PrimitiveType::UInt16: return 2;
            case PrimitiveType::Int32:
            case PrimitiveType::UInt32:
            case PrimitiveType::Single: return 4;
            case PrimitiveType::Int64:
            case PrimitiveType::UInt64:
            case PrimitiveType::Double:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime: return 8;
            default: return 1;
        }
    }

    std::vector<Value> ReadPrimitiveElements(std::size_t length, PrimitiveType t) {
        if (t == PrimitiveType::Null || t == PrimitiveType::String)
            throw FormatError("array of primitive type " + std::to_string(static_cast<int>(t)));
        if (length > in_.Remaining() / MinimumSize(t)) throw FormatError("primitive array longer than the stream");
        Spend(length);
        std::vector<Value> elements;
        elements.reserve(length);
        for (std::size_t i = 0; i < length; ++i) elements.push_back(ReadPrimitive(t));
        return elements;
    }

    std::int32_t ReadArraySinglePrimitive() {
        std::int32_t id = in_.I32();
        std::size_t length = static_cast<std::size_t>(in_.Count("array length"));
        PrimitiveType t = ReadPrimitiveType();
        Store(id, ArrayObject{ReadPrimitiveElements(length, t)});
        return id;
    }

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
            if (n != 0 && total > (std::size_t{1} << 40) / n) throw FormatError("array too large");
            total *= n;
        }
        bool offsets = shape == BinaryArrayType::SingleOffset || shape == BinaryArrayType::JaggedOffset ||
                       shape == BinaryArrayType::RectangularOffset;
        if (offsets)
            for (std::int32_t i = 0; i < rank; ++i) in_.I32();
        MemberType element = ReadMemberTypeInfo(static_cast<BinaryType>(in_.U8()));
        ArrayObject array;
        if (element.type == BinaryType::Primitive) {
            array.elements = ReadPrimitiveElements(total, element.primitive);
        } else {
            Spend(total);
            array.elements = ReadElementRecords(total, depth);
        }
        Store(id, std::move(array));
        return id;
    }

    ByteReader in_;
    Graph graph_;
    std::unordered_map<std::int32_t, std::shared_ptr<const ClassMetadata>> metadata_;
    std::size_t elementBudget_;
};

}  // namespace

Graph ReadGraph(std::span<const std::uint8_t> bytes) { return Reader(bytes).Read(); }

}  // namespace nrbf
