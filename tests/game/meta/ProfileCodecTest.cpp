// The save file's bytes: our own round trip, the exact bytes we write, and files written by a
// .NET binary formatter (fixtures/dotnet/ regenerates them and checks that .NET reads ours).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ProfileTestSupport.h"
#include "meta/nrbf/FormatError.h"
#include "meta/nrbf/GraphWriter.h"
#include "meta/profile/ProfileCodec.h"

using namespace testing_support;

namespace {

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
    s.Gem = -2147483647 - 1;
    s.UserProgression = 2147483647;
    s.FavoriteSongIDs.clear();
    s.ShopStorage->UnlockedSkinIDs.push_back(std::string(300, 'x'));  // a two-byte length prefix
    ProfileStorage back = DecodeProfileStorage(EncodeProfileStorage(s));
    EXPECT_EQ(Dump(back), Dump(s));
}

TEST(ProfileCodec, AbsentOptionalMembersRoundTripAsNull) {
    ProfileStorage s = SampleStorage();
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
        auto absent = std::find(ours.begin(), ours.end(), c.absentLine);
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
    static const nrbf::ClassLayout kGemAsText{
        "ProfileStorage", false, {{"Gem", nrbf::MemberType::Of(nrbf::BinaryType::String)}}};
    nrbf::GraphWriter w(kSaveLibraryName);
    w.Root(kGemAsText, [](nrbf::GraphWriter& w) { w.String("1250"); });
    EXPECT_THROW(DecodeProfileStorage(w.Finish()), nrbf::FormatError);
}

TEST(ProfileCodec, EveryCutOfAValidFileIsRefused) {
    std::vector<std::uint8_t> bytes = EncodeProfileStorage(SampleStorage());
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(DecodeProfileStorage(cut), nrbf::FormatError) << "cut at " << n;
    }
}
