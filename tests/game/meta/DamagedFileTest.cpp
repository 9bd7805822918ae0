// Save files that cannot be read never stop start-up: the backup is used when it reads,
// otherwise the profile starts anew; the damaged file is kept aside and the log says so.
#include <gtest/gtest.h>

#include <random>

#include "ProfileTestSupport.h"
#include "engine/core/Resources.h"
#include "meta/nrbf/FormatError.h"
#include "meta/nrbf/GraphWriter.h"
#include "meta/profile/Profile.h"
#include "meta/profile/ProfileCodec.h"
#include "meta/shop/CatalogueFile.h"
#include "meta/shop/ShopManager.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct DamagedFileTest : ::testing::Test {
    CapturingLogger log;
    ShopManager shop{log.logger};

    DamagedFileTest() {
        engine::Resources::SetRoot(RAVLUNE_RESOURCE_DIR);
        EXPECT_TRUE(LoadShippedCatalogue(shop));
        shop.Awake();
    }

    // Loads a profile from a folder holding `main` (and `backup`, when given).
    std::unique_ptr<Profile> LoadWith(const fs::path& folder, const std::vector<std::uint8_t>& main,
                                      const std::vector<std::uint8_t>* backup = nullptr) {
        WriteBytes(folder / "rv-user-data.save", main);
        if (backup) WriteBytes(folder / "rv-user-data.save.bak", *backup);
        ProfileContext c;
        c.dataFolder = folder;
        c.shop = &shop;
        c.fileExists = [](const std::string&) { return true; };
        c.log = log.logger;
        auto p = std::make_unique<Profile>(c);
        p->Start();
        return p;
    }

    static std::vector<std::uint8_t> WrongRootClass() {
        static const nrbf::ClassLayout kOther{
            "GameSettings", false, {{"Sound", nrbf::MemberType::Primitive(nrbf::PrimitiveType::Boolean)}}};
        nrbf::GraphWriter w(kSaveLibraryName);
        w.Root(kOther, [](nrbf::GraphWriter& w) { w.Bool(true); });
        return w.Finish();
    }
};

}  // namespace

TEST_F(DamagedFileTest, CutFilesFallBackToTheBackupOrAFreshStart) {
    const std::vector<std::uint8_t> good = EncodeProfileStorage(SampleStorage());
    ProfileStorage older = SampleStorage();
    older.Gem = 40;
    const std::vector<std::uint8_t> backup = EncodeProfileStorage(older);
    // Every cut is refused by the decoder (ProfileCodec test); here every 97th cut and the
    // last one go through the whole start-up, files and all.
    std::vector<std::size_t> cuts;
    for (std::size_t n = 0; n < good.size(); n += 97) cuts.push_back(n);
    cuts.push_back(good.size() - 1);
    for (std::size_t n : cuts) {
        SCOPED_TRACE(n);
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        for (bool withBackup : {true, false}) {
            ScratchFolder folder;
            auto p = LoadWith(folder.Path(), cut, withBackup ? &backup : nullptr);
            EXPECT_EQ(p->Gem, withBackup ? 40 : 0);
            EXPECT_EQ(p->ShopStorage.CurrentSkin, withBackup ? "sk02-neonring" : "sk01-shiningdot");
            EXPECT_EQ(ReadBytes(folder.Path() / "rv-user-data.save.damaged-1"), cut);
            // The save file is whole again, and a backup that read is kept as it was.
            EXPECT_EQ(DecodeProfileStorage(ReadBytes(p->SaveFilePath())).Gem, p->Gem);
            if (withBackup) {
                EXPECT_EQ(ReadBytes(folder.Path() / "rv-user-data.save.bak"), backup);
            }
        }
    }
    EXPECT_TRUE(log.sink->Contains("cannot be read"));
}

TEST_F(DamagedFileTest, RandomBytesAndAnotherRootClassStartAnew) {
    std::mt19937 rng(20261222);
    std::vector<std::vector<std::uint8_t>> inputs{WrongRootClass()};
    for (int i = 0; i < 3; ++i) {
        std::vector<std::uint8_t> noise(std::uniform_int_distribution<std::size_t>(1, 4000)(rng));
        for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
        inputs.push_back(noise);
    }
    for (const auto& input : inputs) {
        ScratchFolder folder;
        auto p = LoadWith(folder.Path(), input);
        EXPECT_EQ(p->Gem, 0);
        EXPECT_TRUE(p->IsFirstTime);
        EXPECT_EQ(ReadBytes(folder.Path() / "rv-user-data.save.damaged-1"), input);
        EXPECT_TRUE(fs::exists(folder.Path() / "rv-user-data.save"));
    }
    EXPECT_TRUE(log.sink->Contains("the stored object is a GameSettings"));
}

// Flipping any byte of a valid file gives either a profile or a FormatError, nothing else.
TEST_F(DamagedFileTest, CorruptedBytesNeverEscapeTheDecoder) {
    const std::vector<std::uint8_t> good = EncodeProfileStorage(SampleStorage());
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::vector<std::uint8_t> bad = good;
        bad[i] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        try {
            DecodeProfileStorage(bad);
        } catch (const nrbf::FormatError&) {
        }
    }
}
