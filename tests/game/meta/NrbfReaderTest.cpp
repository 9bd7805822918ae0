// Reading object-graph streams: the record kinds a .NET writer uses, and malformed input that
// must be refused without reading out of bounds or allocating without limit.
#include <gtest/gtest.h>

#include "NrbfTestStreams.h"
#include "meta/nrbf/Collections.h"
#include "meta/nrbf/DotNetNames.h"
#include "meta/nrbf/FormatError.h"
#include "meta/nrbf/GraphReader.h"

using nrbf::PrimitiveType;

namespace {

// A ClassWithMembersAndTypes root "C" in library 2 with one member `m` of the given kind.
TestStream RootWithOneMember(int binaryType, std::initializer_list<int> extra = {}) {
    // Writes the library record (12), then the class record (5) with object id 1, one member name,
    // its type byte, the type's extra data and library id 2. The member's value is left out: the
    // caller appends it and the end marker. For an Int32 member, binaryType 0 means primitive and
    // extra {8} names Int32.
    TestStream s;
    s.Header().U8({12}).I32(2).Str("L");
    s.U8({5}).I32(1).Str("C").I32(1).Str("m").U8({binaryType}).U8(extra).I32(2);
    return s;
}

}  // namespace

TEST(NrbfReader, RefusesMalformedStreams) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Each of the 100 arrays (record 16) has one element, which is the next array, and the
    // innermost holds a null (10). The records are valid one by one; it is the depth that must be
    // refused.
    auto objectArrayNest = [] {
        TestStream s;
        s.Header();
        for (int i = 0; i < 100; ++i) s.U8({16}).I32(i + 1).I32(1);
        s.U8({10});
        return s.End().Bytes();
    };
    // Several streams announce more than they hold or allow. In "nulls past the array end" the
    // array has 2 slots but the run covers 3. In the rectangular case two lengths of 0x7FFFFFFF
    // multiply to about 2^62 elements, which must be refused before space is set aside for them.
    const Case cases[] = {
        {"empty", {}},
        {"header only", TestStream().Header().Bytes()},
        {"no header", TestStream().ObjectString(1, "x").End().Bytes()},
        {"version 2.0", TestStream().U8({0}).I32(1).I32(-1).I32(2).I32(0).End().Bytes()},
        {"unknown record", TestStream().Header().U8({0x63}).End().Bytes()},
        {"no root object", TestStream().Header().End().Bytes()},
        {"root is a string", TestStream().Header().ObjectString(1, "x").End().Bytes()},
        {"length prefix of six bytes",
         TestStream().Header().U8({6}).I32(1).U8({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1}).Bytes()},
        {"string longer than the stream", TestStream().Header().U8({6}).I32(1).U8({5, 'a', 'b'}).Bytes()},
        {"negative array length", TestStream().Header().U8({17}).I32(1).I32(-1).End().Bytes()},
        {"nulls past the array end", TestStream().Header().U8({17}).I32(1).I32(2).U8({13, 3}).End().Bytes()},
        {"object id twice", TestStream().Header().ObjectString(1, "a").ObjectString(1, "b").End().Bytes()},
        {"unknown library", TestStream().Header().U8({5}).I32(1).Str("C").I32(0).I32(7).End().Bytes()},
        {"unknown metadata", TestStream().Header().U8({1}).I32(1).I32(9).End().Bytes()},
        {"nested too deeply", objectArrayNest()},
        {"huge rectangular array", TestStream()
                                       .Header()
                                       .U8({7})
                                       .I32(1)
                                       .U8({2})
                                       .I32(2)
                                       .I32(0x7FFFFFFF)
                                       .I32(0x7FFFFFFF)
                                       .U8({1})
                                       .End()
                                       .Bytes()},
        {"compressed nulls beyond the stream's size",
         TestStream().Header().U8({16}).I32(1).I32(0x7FFFFFFF).U8({14}).I32(0x7FFFFFFF).End().Bytes()},
        {"primitive array longer than the stream",
         TestStream().Header().U8({15}).I32(1).I32(1000000).U8({8}).End().Bytes()},
        {"member count beyond the stream",
         TestStream().Header().U8({4}).I32(1).Str("C").I32(0x7FFFFFF).End().Bytes()},
        {"unknown primitive type", RootWithOneMember(0, {4}).U8({0}).End().Bytes()},
        {"cut inside a member value", RootWithOneMember(0, {8}).U8({1, 2}).Bytes()},
    };
    for (const Case& c : cases) EXPECT_THROW(nrbf::ReadGraph(c.bytes), nrbf::FormatError) << c.name;
}

TEST(NrbfReader, IgnoresBytesAfterTheEndMarker) {
    // The two bytes after End() are no record; they go unread and the value 42 is still found.
    auto bytes = RootWithOneMember(0, {8}).I32(42).End().U8({0xDE, 0xAD}).Bytes();
    nrbf::Graph g = nrbf::ReadGraph(bytes);
    EXPECT_EQ(g.Root().Member("m")->integer, 42);
}

TEST(NrbfReader, ReadsUntypedMembersAndForwardReferences) {
    TestStream s;
    s.Header().U8({12}).I32(2).Str("L");
    // Because no types are declared, each member value below is a full record that says what it
    // is.
    s.U8({3}).I32(1).Str("C").I32(2).Str("a").Str("b").I32(2);  // ClassWithMembers: no member types
    s.U8({8, 8}).I32(42);                                       // a: boxed Int32
    s.U8({9}).I32(5);                                           // b: the string written after
    // Object 5 is first written here, after b referred to it, so the reference can only be
    // resolved once this later record has been read.
    s.ObjectString(5, "later").End();
    nrbf::Graph g = nrbf::ReadGraph(s.Bytes());
    const nrbf::ClassObject& root = g.Root();
    EXPECT_EQ(g.LibraryOf(root), "L");
    ASSERT_TRUE(root.Member("a")->Is(PrimitiveType::Int32));
    EXPECT_EQ(root.Member("a")->integer, 42);
    EXPECT_EQ(g.StringAt(*root.Member("b")), "later");
    EXPECT_EQ(root.Member("c"), nullptr);
}

TEST(NrbfReader, ExpandsRunsOfNullsInArrays) {
    TestStream s;
    // The header names object 2 as the root, and its items member refers to array 1, which
    // follows.
    s.Header(2).U8({4}).I32(2).Str("Holder").I32(1).Str("items").U8({6}).U8({9}).I32(1);
    // The six slots are "a", a run of three nulls (13), a single null (10) and a reference back to
    // string 3: 1 + 3 + 1 + 1 = 6.
    s.U8({17}).I32(1).I32(6).ObjectString(3, "a").U8({13, 3}).U8({10}).U8({9}).I32(3).End();
    nrbf::Graph g = nrbf::ReadGraph(s.Bytes());
    const auto& elements = g.ArrayAt(nrbf::Value::Reference(1)).elements;
    ASSERT_EQ(elements.size(), 6u);
    EXPECT_EQ(g.StringAt(elements[0]), "a");
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(elements[i].IsNull()) << i;
    EXPECT_EQ(g.StringAt(elements[5]), "a");
}

TEST(NrbfReader, ReadsPrimitiveArraysAndStructsWithNegativeIds) {
    TestStream s;
    // nums has type 7, a primitive array, and needs the extra byte 8 for Int32; pairs has type 5,
    // an object array, and needs none. Both values are references to arrays written later.
    s.Header(1)
        .U8({4})
        .I32(1)
        .Str("Holder")
        .I32(2)
        .Str("nums")
        .Str("pairs")
        .U8({7, 5})
        .U8({8})
        .U8({9})
        .I32(2)
        .U8({9})
        .I32(3);
    s.U8({15}).I32(2).I32(2).U8({8}).I32(-5).I32(9);
    s.U8({16}).I32(3).I32(2);
    // The first struct is written in place with id -4 and carries its full layout.
    s.U8({4}).I32(-4).Str("P").I32(1).Str("v").U8({0, 8}).I32(11);
    // Record 1 reuses the layout of object -4, so only the new id -5 and the value 12 are given.
    s.U8({1}).I32(-5).I32(-4).I32(12).End();
    nrbf::Graph g = nrbf::ReadGraph(s.Bytes());
    const auto& nums = g.ArrayAt(*g.Root().Member("nums")).elements;
    ASSERT_EQ(nums.size(), 2u);
    EXPECT_EQ(nums[0].integer, -5);
    EXPECT_EQ(nums[1].integer, 9);
    const auto& pairs = g.ArrayAt(*g.Root().Member("pairs")).elements;
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(g.ClassAt(pairs[0]).Member("v")->integer, 11);
    EXPECT_EQ(g.ClassAt(pairs[1]).Member("v")->integer, 12);
}

// A List<string> whose _size says how many of its _items count.
TEST(NrbfCollections, ListSizeMustFitItsItems) {
    // The array has three slots: "a", "b" and null. Size 0 or 2 takes that many from the front; 3
    // would count the null slot and -1 is no length, so both are refused.
    struct Case {
        std::int32_t size;
        bool ok;
    };
    for (Case c : {Case{0, true}, Case{2, true}, Case{3, false}, Case{-1, false}}) {
        TestStream s;
        s.Header()
            .U8({4})
            .I32(1)
            .Str(nrbf::names::kListOfString)
            .I32(3)
            .Str("_items")
            .Str("_size")
            .Str("_version");
        s.U8({6, 0, 0, 8, 8}).U8({9}).I32(2).I32(c.size).I32(0);
        s.U8({17}).I32(2).I32(3).ObjectString(3, "a").ObjectString(4, "b").U8({10}).End();
        // The graph reads in all four cases; the size is checked only when the list is taken out
        // of it.
        nrbf::Graph g = nrbf::ReadGraph(s.Bytes());
        if (c.ok) {
            auto list = nrbf::ReadStringList(g, nrbf::Value::Reference(1));
            ASSERT_TRUE(list);
            EXPECT_EQ(list->size(), static_cast<std::size_t>(c.size));
        } else {
            EXPECT_THROW(nrbf::ReadStringList(g, nrbf::Value::Reference(1)), nrbf::FormatError) << c.size;
        }
    }
}
