// The save file's bytes: our own round trip, the exact bytes we write, and files written by a
// .NET binary formatter (fixtures/dotnet/ regenerates them and checks that .NET reads ours).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "ProfileTestSupport.h"
#include "meta/nrbf/DotNetNames.h"
#include "meta/nrbf/FormatError.h"
#include "meta/nrbf/GraphWriter.h"
#include "meta/profile/ProfileCodec.h"

using namespace testing_support;

namespace {

// Gives the lines of a dump fixture for comparison with Dump(). A file that cannot be opened gives
// an empty list and no error here.
std::vector<std::string> DumpFile(const std::string& name) {
    std::ifstream in(Fixture(name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

ProfileStorage Decode(const std::string& fixture) {
    return DecodeProfileStorage(ReadBytes(Fixture(fixture)));
}

}  // namespace

TEST(ProfileCodec, RoundTripKeepsEveryMember) {
    ProfileStorage s = SampleStorage();
    // The smallest Int32, written as a subtraction because 2147483648 does not fit an int.
    s.Gem = -2147483647 - 1;
    s.UserProgression = 2147483647;
    s.FavoriteSongIDs.clear();
    // 300 is 2 * 128 + 44, so the prefix is 44 with the top bit set (0xAC) and then 2; a length
    // under 128 takes one byte.
    s.ShopStorage->UnlockedSkinIDs.push_back(std::string(300, 'x'));  // a two-byte length prefix
    ProfileStorage back = DecodeProfileStorage(EncodeProfileStorage(s));
    EXPECT_EQ(Dump(back), Dump(s));
}

TEST(ProfileCodec, AbsentOptionalMembersRoundTripAsNull) {
    ProfileStorage s = SampleStorage();
    // These members are optionals: one without a value is stored as null and must not come back as
    // an empty collection or a default record.
    s.HighScore.reset();
    s.ShopStorage.reset();
    s.LocalSongPaths.reset();
    ProfileStorage back = DecodeProfileStorage(EncodeProfileStorage(s));
    EXPECT_FALSE(back.HighScore.has_value());
    EXPECT_FALSE(back.ShopStorage.has_value());
    EXPECT_FALSE(back.LocalSongPaths.has_value());
    EXPECT_EQ(Dump(back), Dump(s));
}

// The bytes we write are pinned: the interop script showed that .NET reads exactly these
// bytes and prints ravlune-sample.dump, which must also be what we meant to write.
TEST(ProfileCodec, WritesThePinnedBytesThatDotNetReads) {
    std::vector<std::uint8_t> bytes = EncodeProfileStorage(SampleStorage());
    // With the variable set, the fixture is rewritten before it is read, so the next check
    // compares the bytes with themselves. The dump check still holds the sample's members against
    // what .NET printed.
    if (std::getenv("RAVLUNE_UPDATE_FIXTURES")) WriteBytes(Fixture("ravlune-sample.save"), bytes);
    EXPECT_EQ(bytes, ReadBytes(Fixture("ravlune-sample.save")));
    EXPECT_EQ(DumpFile("ravlune-sample.dump"), Dump(SampleStorage()));
}

TEST(ProfileCodec, ReadsAFileWrittenByDotNet) {
    EXPECT_EQ(Dump(Decode("dotnet-sample.save")), DumpFile("dotnet-sample.dump"));
}

TEST(ProfileCodec, ReadsAFreshDotNetRecordWithNullStringsAndNeverUsedMaps) {
    ProfileStorage s = Decode("dotnet-fresh.save");
    EXPECT_EQ(s.ID, "local");  // a null owner ID is still the local owner
    EXPECT_EQ(s.CurrentBGM, "");
    EXPECT_TRUE(s.UnlockedSongIDs.empty());
    EXPECT_TRUE(s.Stars.empty());
    // A map that was never used is present and empty, while a member missing from the record has
    // no value at all.
    ASSERT_TRUE(s.HighScore.has_value());
    EXPECT_TRUE(s.HighScore->empty());
    ASSERT_TRUE(s.ShopStorage.has_value());
    EXPECT_EQ(s.ShopStorage->ID, "local");
    EXPECT_EQ(s.ShopStorage->CurrentSkin, "");
    ASSERT_TRUE(s.LocalSongPaths.has_value());
    EXPECT_TRUE(s.LocalSongPaths->empty());
}

// Records of older builds lack a member; it reads as absent and every other member as stored.
TEST(ProfileCodec, ReadsOlderRecordsThatLackAMember) {
    struct Case {
        const char* fixture;
        const char* absentLine;
    };
    for (const Case& c :
         {Case{"dotnet-no-shop", "ShopStorage=null"}, Case{"dotnet-no-local-songs", "LocalSongPaths=null"},
          Case{"dotnet-no-high-score", "HighScore=null"}}) {
        SCOPED_TRACE(c.fixture);
        std::vector<std::string> ours = Dump(Decode(std::string(c.fixture) + ".save"));
        std::vector<std::string> theirs = DumpFile(std::string(c.fixture) + ".dump");
        // Our dump prints a member without a value as a line ending in =null, while the dump made
        // by .NET has no line for it. Taking out that one line must leave the two equal.
        auto absent = std::find(ours.begin(), ours.end(), c.absentLine);
        // Stops here when the line is not found, since erasing the end iterator is undefined.
        ASSERT_NE(absent, ours.end());
        ours.erase(absent);
        EXPECT_EQ(ours, theirs);
    }
}

TEST(ProfileCodec, RefusesAnotherRootClass) {
    static const nrbf::ClassLayout kOther{
        "PlayerSettings", false, {{"Gem", nrbf::MemberType::Primitive(nrbf::PrimitiveType::Int32)}}};
    nrbf::GraphWriter w(kSaveLibraryName);
    w.Root(kOther, [](nrbf::GraphWriter& w) { w.Int32(5); });
    EXPECT_THROW(DecodeProfileStorage(w.Finish()), nrbf::FormatError);
}

TEST(ProfileCodec, RefusesAMemberOfTheWrongKind) {
    // The root has the right name, but its Gem is declared as a string and no other member is
    // present.
    static const nrbf::ClassLayout kGemAsText{
        "ProfileStorage", false, {{"Gem", nrbf::MemberType::Of(nrbf::BinaryType::String)}}};
    nrbf::GraphWriter w(kSaveLibraryName);
    w.Root(kGemAsText, [](nrbf::GraphWriter& w) { w.String("1250"); });
    EXPECT_THROW(DecodeProfileStorage(w.Finish()), nrbf::FormatError);
}

TEST(ProfileCodec, EveryCutOfAValidFileIsRefused) {
    std::vector<std::uint8_t> bytes = EncodeProfileStorage(SampleStorage());
    // The longest cut drops only the final byte, the end marker, so a file whose data is complete
    // is still refused without it.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(DecodeProfileStorage(cut), nrbf::FormatError) << "cut at " << n;
    }
}

namespace {

// Where the text of a member name (its length byte, then its letters) starts, from `from` on.
std::size_t NameAt(const std::vector<std::uint8_t>& bytes, const std::string& name, std::size_t from = 0) {
    // The length byte in front keeps a name from matching the tail of a longer one: for "ID" the
    // search is for 2, 'I', 'D'. One byte is enough for names under 128 characters.
    std::vector<std::uint8_t> needle{static_cast<std::uint8_t>(name.size())};
    needle.insert(needle.end(), name.begin(), name.end());
    auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), needle.begin(),
                          needle.end());
    EXPECT_NE(at, bytes.end()) << name;
    // The match starts at the length byte; one is added to give the first letter.
    return static_cast<std::size_t>(at - bytes.begin()) + 1;
}

}  // namespace

// One flipped bit in a member's name or declared type would otherwise read as an older record
// that lacks the member, its values lost without a word.
TEST(ProfileCodec, EveryBitFlipInARecordsMemberNamesOrTypesIsRefused) {
    const std::vector<std::uint8_t> good = EncodeProfileStorage(SampleStorage());
    // Offsets of the bytes to damage: the letters of the names and the root's type bytes. The
    // length bytes are not among them.
    std::vector<std::size_t> positions;
    // Adds the offset of each letter and returns the offset just after the name, which serves as
    // the start of a later search or of the type bytes.
    auto name = [&](const std::string& member, std::size_t from = 0) {
        std::size_t at = NameAt(good, member, from);
        for (std::size_t i = 0; i < member.size(); ++i) positions.push_back(at + i);
        return at + member.size();
    };
    for (const char* member :
         {"ID", "IsFirstTime", "AdvancedModeUnlocked", "CurrentBGM", "Gem", "UnlockedSongIDs",
          "FavoriteSongIDs", "Stars", "HighScore", "ShopStorage", "LocalSongPaths"})
        name(member);
    // The twelve member types follow the last name.
    const std::size_t types = name("UserProgression");
    // The eleven names in the list above and UserProgression make twelve members, with one type
    // byte each.
    for (std::size_t i = 0; i < 12; ++i) positions.push_back(types + i);
    const std::size_t shop = name("CurrentSkin");
    name("UnlockedSkinIDs", shop);
    name("CurrentTheme", shop);
    // The first "ID" belongs to the root record; stepping over its two letters makes the search
    // find the next one.
    name("ID", NameAt(good, "ID") + 2);  // the shop record's own ID
    for (std::size_t at : positions) {
        // A flip can give another plausible letter: the lowest bit of the e turns "Gem" into
        // "Gdm", a name the class lacks.
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<std::uint8_t> bad = good;
            bad[at] ^= static_cast<std::uint8_t>(1u << bit);
            EXPECT_THROW(DecodeProfileStorage(bad), nrbf::FormatError) << "byte " << at << " bit " << bit;
        }
    }
}

TEST(ProfileCodec, RefusesARecordWhoseMembersAreNotTheClasss) {
    using nrbf::MemberType;
    using nrbf::PrimitiveType;
    const MemberType kString = MemberType::Of(nrbf::BinaryType::String);
    const MemberType kInt32 = MemberType::Primitive(PrimitiveType::Int32);
    const MemberType kBool = MemberType::Primitive(PrimitiveType::Boolean);
    const MemberType kList = MemberType::SystemClass(nrbf::names::kListOfString);
    const MemberType kDictionary = MemberType::SystemClass(nrbf::names::kDictionaryStringInt32);
    // The members every record has, and one the oldest records lack.
    const std::vector<nrbf::LayoutMember> base{{"ID", kString},
                                               {"IsFirstTime", kBool},
                                               {"AdvancedModeUnlocked", kBool},
                                               {"CurrentBGM", kString},
                                               {"Gem", kInt32},
                                               {"UnlockedSongIDs", kList},
                                               {"FavoriteSongIDs", kList},
                                               {"Stars", kDictionary},
                                               {"UserProgression", kInt32}};
    // Changes a copy and leaves base as it is for the other rows. The rows rely on its order: 0 is
    // ID, 1 IsFirstTime, 4 Gem, 5 UnlockedSongIDs and the last UserProgression.
    auto changed = [&](const std::function<void(std::vector<nrbf::LayoutMember>&)>& change) {
        std::vector<nrbf::LayoutMember> m = base;
        change(m);
        return m;
    };
    struct Case {
        const char* what;
        std::vector<nrbf::LayoutMember> members;
        bool refused;
    };
    // Order does not matter and UserProgression may be missing. An unknown name, a repeated one, a
    // missing required one such as Gem, or a changed type is refused; "HighScorf" differs from a
    // real optional member by one letter.
    const Case cases[] = {
        {"the members every record has", base, false},
        {"without the progression counter", changed([](auto& m) { m.pop_back(); }), false},
        {"in another order", changed([](auto& m) { std::swap(m[0], m[4]); }), false},
        {"a member the class does not have", changed([&](auto& m) {
             m.push_back({"HighScorf", kDictionary});
         }),
         true},
        {"a member twice", changed([&](auto& m) {
             m.push_back({"Gem", kInt32});
         }),
         true},
        {"a member every record has is missing", changed([](auto& m) { m.erase(m.begin() + 4); }), true},
        {"a member of another declared type", changed([&](auto& m) { m[1].type = kInt32; }), true},
        {"a list declared as another collection", changed([&](auto& m) { m[5].type = kDictionary; }), true},
    };
    // Empty values are enough, as a refusal here depends on which members are declared, not on
    // what they hold.
    static const std::vector<std::string> kNoItems;
    static const std::map<std::string, std::int32_t> kNoEntries;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const nrbf::ClassLayout layout{"ProfileStorage", false, c.members};
        nrbf::GraphWriter w(kSaveLibraryName);
        w.Root(layout, [&c](nrbf::GraphWriter& w) {
            // Writes one value per member in declared order and picks it by the declared type, not
            // the name. A changed type thus gets a value that fits it, and the stream stays well
            // formed.
            for (const auto& m : c.members) {
                // The list must be tested by class name before the general system class, which
                // here can only be a dictionary; in the same way Boolean comes before the Int32
                // that is left.
                if (m.type.type == nrbf::BinaryType::String)
                    w.String("local");
                else if (m.type.type == nrbf::BinaryType::SystemClass &&
                         m.type.className == nrbf::names::kListOfString)
                    w.StringList(kNoItems);
                else if (m.type.type == nrbf::BinaryType::SystemClass)
                    w.StringInt32Dictionary(kNoEntries);
                else if (m.type.primitive == PrimitiveType::Boolean)
                    w.Bool(false);
                else
                    w.Int32(0);
            }
        });
        // Finished outside the checks, so an exception from the writer is not taken for a refusal
        // by the decoder.
        const std::vector<std::uint8_t> bytes = w.Finish();
        if (c.refused)
            EXPECT_THROW(DecodeProfileStorage(bytes), nrbf::FormatError);
        else
            EXPECT_NO_THROW(DecodeProfileStorage(bytes));
    }
}
