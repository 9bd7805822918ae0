// Writing object graphs in the layout of the .NET binary formatter, and reading them back.
#include <gtest/gtest.h>

#include "NrbfTestStreams.h"
#include "meta/nrbf/Collections.h"
#include "meta/nrbf/DotNetNames.h"
#include "meta/nrbf/FormatError.h"
#include "meta/nrbf/GraphReader.h"
#include "meta/nrbf/GraphWriter.h"

using nrbf::BinaryType;
using nrbf::MemberType;
using nrbf::PrimitiveType;

namespace {

// The order of the members is also the order in which the root callback must write their values:
// name, n, then tags.
const nrbf::ClassLayout kThing{"Thing",
                               false,
                               {{"name", MemberType::Of(BinaryType::String)},
                                {"n", MemberType::Primitive(PrimitiveType::Int32)},
                                {"tags", MemberType::SystemClass(nrbf::names::kListOfString)}}};

}  // namespace

// Library record before its first class, ids in order of first reference, an equal string
// written once, the list's array after the list.
TEST(NrbfWriter, LaysTheGraphOutAsTheDotNetFormatterDoes) {
    const std::vector<std::string> tags{"x", "y"};
    nrbf::GraphWriter w("Lib");
    w.Root(kThing, [&](nrbf::GraphWriter& w) {
        w.String("x");
        w.Int32(7);
        w.StringList(tags);
    });
    // The expected ids are 1 for the root, 2 the library, 3 "x", 4 the list, 5 its array and 6
    // "y".
    TestStream want;
    want.Header().U8({12}).I32(2).Str("Lib");
    // Type bytes 1, 0, 3 stand for string, primitive and system class; only the last two bring
    // extra data, 8 for Int32 and the list's class name.
    want.U8({5}).I32(1).Str("Thing").I32(3).Str("name").Str("n").Str("tags").U8({1, 0, 3}).U8({8});
    want.Str(nrbf::names::kListOfString).I32(2);
    want.ObjectString(3, "x").I32(7).U8({9}).I32(4);
    // Record 4 is for system classes and, unlike record 5 above, carries no library id.
    want.U8({4}).I32(4).Str(nrbf::names::kListOfString).I32(3).Str("_items").Str("_size").Str("_version");
    // The values are a reference to array 5, _size 2 and _version 2.
    want.U8({6, 0, 0, 8, 8}).U8({9}).I32(5).I32(2).I32(2);
    // "x" appears as a reference to string 3, while "y" is new and written out.
    want.U8({17}).I32(5).I32(2).U8({9}).I32(3).ObjectString(6, "y").End();
    EXPECT_EQ(w.Finish(), want.Bytes());
}

TEST(NrbfWriter, DictionariesShareTheComparerAndRepeatLayoutsById) {
    static const nrbf::ClassLayout kMaps{
        "Maps",
        false,
        {{"a", MemberType::SystemClass(nrbf::names::kDictionaryStringInt32)},
         {"b", MemberType::SystemClass(nrbf::names::kDictionaryStringInt32)},
         {"c", MemberType::SystemClass(nrbf::names::kDictionaryStringInt32)}}};
    // a and b share the key "k2" and c is empty, which covers string reuse and the missing entries
    // member.
    const std::map<std::string, std::int32_t> a{{"k1", 1}, {"k2", -2}, {"k3", 3}}, b{{"k2", 5}}, c{};
    nrbf::GraphWriter w("Lib");
    w.Root(kMaps, [&](nrbf::GraphWriter& w) {
        w.StringInt32Dictionary(a);
        w.StringInt32Dictionary(b);
        w.StringInt32Dictionary(c);
    });
    const std::vector<std::uint8_t> bytes = w.Finish();
    nrbf::Graph g = nrbf::ReadGraph(bytes);
    const nrbf::ClassObject& root = g.Root();
    EXPECT_EQ(nrbf::ReadStringInt32Dictionary(g, *root.Member("a")), a);
    EXPECT_EQ(nrbf::ReadStringInt32Dictionary(g, *root.Member("b")), b);
    EXPECT_EQ(nrbf::ReadStringInt32Dictionary(g, *root.Member("c")), c);
    // One comparer for all three; an empty dictionary has no entries member at all.
    const auto& da = g.ClassAt(*root.Member("a"));
    // The same id in the first and the last dictionary means both point at one comparer object.
    EXPECT_EQ(da.Member("Comparer")->id, g.ClassAt(*root.Member("c")).Member("Comparer")->id);
    EXPECT_EQ(g.ClassAt(*root.Member("c")).Member("KeyValuePairs"), nullptr);
    EXPECT_EQ(da.Member("HashSize")->integer, 3);
    EXPECT_EQ(g.ClassAt(da.Member("Comparer") ? *da.Member("Comparer") : nrbf::Value{}).Name(),
              nrbf::names::kStringEqualityComparer);
    // Entries are structs in place with negative ids; "k2" is written once.
    for (const nrbf::Value& pair : g.ArrayAt(*da.Member("KeyValuePairs")).elements) EXPECT_LT(pair.id, 0);
    std::string text(bytes.begin(), bytes.end());
    // The first and last positions agree only if the length byte 2 and "k2" occur once in the
    // file, though two dictionaries use the key.
    EXPECT_EQ(text.find("\x02k2"), text.rfind("\x02k2"));
}

TEST(NrbfCollections, DictionaryEntriesMustBeUniqueAndKeyed) {
    // Both keys start with k, which is no hex digit, so the escape for the length byte in the
    // search text ends before them.
    const std::map<std::string, std::int32_t> entries{{"ka", 1}, {"kb", 2}};
    static const nrbf::ClassLayout kOne{
        "One", false, {{"d", MemberType::SystemClass(nrbf::names::kDictionaryStringInt32)}}};
    nrbf::GraphWriter w("Lib");
    w.Root(kOne, [&](nrbf::GraphWriter& w) { w.StringInt32Dictionary(entries); });
    const std::vector<std::uint8_t> good = w.Finish();
    // Overwrites bytes at the first match in a copy of the good file. The replacement must be as
    // long as the text it covers, so that no later record moves.
    auto patched = [&](const std::string& from, const std::vector<std::uint8_t>& to) {
        std::string text(good.begin(), good.end());
        std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos);
        std::vector<std::uint8_t> bytes = good;
        std::copy(to.begin(), to.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return bytes;
    };
    auto read = [](const std::vector<std::uint8_t>& bytes) {
        nrbf::Graph g = nrbf::ReadGraph(bytes);
        return nrbf::ReadStringInt32Dictionary(g, *g.Root().Member("d"));
    };
    // The unpatched bytes are read first, so a throw below comes from the patch.
    EXPECT_EQ(read(good), entries);
    EXPECT_THROW(read(patched("\x02kb", {0x02, 'k', 'a'})), nrbf::FormatError);  // the same key twice
}

TEST(NrbfCollections, DictionaryKeysMustNotBeNull) {
    // Builds the dictionary by hand so that its one key can be a null record; apart from that key
    // both streams are the same.
    auto stream = [](bool nullKey) {
        TestStream s;
        s.Header().U8({4}).I32(1).Str(nrbf::names::kDictionaryStringInt32).I32(4);
        s.Str("Version").Str("Comparer").Str("HashSize").Str("KeyValuePairs").U8({0, 3, 0, 3}).U8({8});
        s.Str(nrbf::names::kStringEqualityComparer).U8({8}).Str(nrbf::names::kKeyValuePairStringInt32Array);
        // Version 1, a null comparer, HashSize 3 and a reference to the entries array 2.
        s.I32(1).U8({10}).I32(3).U8({9}).I32(2);
        s.U8({7}).I32(2).U8({0}).I32(1).I32(1).U8({3}).Str(nrbf::names::kKeyValuePairStringInt32);
        s.U8({4})
            .I32(-3)
            .Str(nrbf::names::kKeyValuePairStringInt32)
            .I32(2)
            .Str("key")
            .Str("value")
            .U8({1, 0, 8});
        if (nullKey)
            s.U8({10});
        else
            s.ObjectString(4, "a");
        return s.I32(5).End().Bytes();
    };
    nrbf::Graph good = nrbf::ReadGraph(stream(false));
    EXPECT_EQ(nrbf::ReadStringInt32Dictionary(good, nrbf::Value::Reference(1)),
              (std::map<std::string, std::int32_t>{{"a", 5}}));
    // The graph itself reads with a null key; the refusal comes from ReadStringInt32Dictionary.
    nrbf::Graph bad = nrbf::ReadGraph(stream(true));
    EXPECT_THROW(nrbf::ReadStringInt32Dictionary(bad, nrbf::Value::Reference(1)), nrbf::FormatError);
}
