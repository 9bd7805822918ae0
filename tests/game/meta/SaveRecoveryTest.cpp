// What a start does with a save file that it cannot use, with real files on disk: a damaged file
// is kept aside and the backup read, and no save of that run replaces the backup; a file that
// cannot be read for lack of permission is left where it is and nothing is written over it.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <system_error>

#include "ProfileTestSupport.h"
#include "engine/core/Resources.h"
#include "meta/profile/Profile.h"
#include "meta/profile/ProfileCodec.h"
#include "meta/shop/CatalogueFile.h"
#include "meta/shop/ShopManager.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Scores = std::map<std::string, std::int32_t>;

// Flips one bit of the first letter past `name`'s length byte at or after `from`.
void FlipInName(Bytes& bytes, const std::string& name, std::size_t letter, std::size_t from = 0) {
    Bytes needle{static_cast<std::uint8_t>(name.size())};
    needle.insert(needle.end(), name.begin(), name.end());
    auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), needle.begin(),
                          needle.end());
    ASSERT_NE(at, bytes.end()) << name;
    *(at + 1 + static_cast<std::ptrdiff_t>(letter)) ^= 0x01;
}

struct SaveRecoveryTest : ::testing::Test {
    ScratchFolder folder;
    CapturingLogger log;
    ShopManager shop{log.logger};

    SaveRecoveryTest() {
        engine::Resources::SetRoot(RAVLUNE_RESOURCE_DIR);
        EXPECT_TRUE(LoadShippedCatalogue(shop));
        shop.Awake();
    }

    fs::path Main() const { return folder.Path() / "rv-user-data.save"; }
    fs::path Backup() const { return folder.Path() / "rv-user-data.save.bak"; }
    fs::path Aside() const { return folder.Path() / "rv-user-data.save.damaged-1"; }

    std::unique_ptr<Profile> Start() {
        ProfileContext c;
        c.dataFolder = folder.Path();
        c.shop = &shop;
        c.fileExists = [](const std::string&) { return true; };
        c.log = log.logger;
        auto p = std::make_unique<Profile>(c);
        p->Start();
        return p;
    }

    // Two earlier runs: the backup holds 40 gems and a best score of 900, the file 75 and 1200.
    void PlayTwoRuns() {
        auto p = Start();
        p->IsFirstTime = false;
        p->Gem = 40;
        p->HighScore = {{"sg01-firstlight", 900}};
        p->ShopStorage.CurrentSkin = "sk02-neonring";
        p->Save();
        p->Gem = 75;
        p->HighScore["sg01-firstlight"] = 1200;
        p->Save();
    }
};

}  // namespace

TEST_F(SaveRecoveryTest, ADamagedFileIsKeptAsideAndNoSaveOfThatRunReplacesTheBackup) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;  // nullptr: the file is gone
    };
    const Case cases[] = {
        {"a bit flipped in the name HighScore", [](Bytes& b) { FlipInName(b, "HighScore", 8); }},
        {"a bit flipped in the name UserProgression", [](Bytes& b) { FlipInName(b, "UserProgression", 0); }},
        {"a bit flipped in the shop's name CurrentSkin", [](Bytes& b) { FlipInName(b, "CurrentSkin", 3); }},
        {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }},
        {"the file gone, only the backup left", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder.Path());
        fs::create_directories(folder.Path());
        PlayTwoRuns();
        const Bytes backup = ReadBytes(Backup());
        Bytes damaged = ReadBytes(Main());
        if (c.damage) {
            c.damage(damaged);
            WriteBytes(Main(), damaged);
        } else {
            fs::remove(Main());
        }

        auto p = Start();
        EXPECT_EQ(p->Gem, 40) << "the backup's profile";
        EXPECT_EQ(p->HighScore, (Scores{{"sg01-firstlight", 900}}));
        EXPECT_EQ(p->ShopStorage.CurrentSkin, "sk02-neonring");
        if (c.damage) {
            EXPECT_EQ(ReadBytes(Aside()), damaged) << "the damaged file is kept as it was";
        }
        // Every start saves, and so do the screens: none of it replaces the backup.
        p->Gem += 1;
        p->Save();
        p->Save();
        EXPECT_EQ(ReadBytes(Backup()), backup);
        EXPECT_EQ(DecodeProfileStorage(ReadBytes(Main())).Gem, 41);

        // The next start reads a good file, and saves keep their backup again.
        auto next = Start();
        EXPECT_EQ(next->Gem, 41);
        next->Save();
        EXPECT_EQ(DecodeProfileStorage(ReadBytes(Backup())).Gem, 41);
    }
    EXPECT_TRUE(log.sink->Contains("cannot be read"));
    EXPECT_TRUE(log.sink->Contains("Profile restored from the backup"));
}

TEST_F(SaveRecoveryTest, WithBothFilesDamagedTheNewProfileReplacesNeither) {
    PlayTwoRuns();
    Bytes main = ReadBytes(Main()), backup = ReadBytes(Backup());
    FlipInName(main, "HighScore", 0);
    FlipInName(backup, "Gem", 1);
    WriteBytes(Main(), main);
    WriteBytes(Backup(), backup);
    auto p = Start();
    EXPECT_EQ(p->Gem, 0);
    p->Save();
    p->Save();
    EXPECT_EQ(ReadBytes(folder.Path() / "rv-user-data.save.damaged-1"), main);
    EXPECT_EQ(ReadBytes(folder.Path() / "rv-user-data.save.bak.damaged-1"), backup);
    EXPECT_FALSE(fs::exists(Backup())) << "no backup is made from a profile started anew";
}

// The reading side runs as an unprivileged user (a forked child drops root's rights), since root
// reads any file whatever its mode.
TEST_F(SaveRecoveryTest, AFileThatCannotBeReadForLackOfPermissionIsLeftAsItIs) {
    PlayTwoRuns();
    const Bytes main = ReadBytes(Main()), backup = ReadBytes(Backup());
    // Anyone may write into the folder, so only the rules of the save code keep the file in place.
    fs::permissions(folder.Path(), fs::perms::all);
    fs::permissions(Main(), fs::perms::none);

    enum : int {
        kRightsNotDropped = 100,
        kStillReadable = 101,
    };
    enum : int {
        kNotFromBackup = 1,
        kSaveDidNotRefuse = 2,
        kNotReported = 4,
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0) {
            const uid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
                ::setresuid(nobody, nobody, nobody) != 0)
                ::_exit(kRightsNotDropped);
        }
        if (::access(Main().c_str(), R_OK) == 0) ::_exit(kStillReadable);
        int failed = 0;
        auto p = Start();
        if (p->Gem != 40 || p->HighScore != Scores{{"sg01-firstlight", 900}}) failed |= kNotFromBackup;
        p->Gem = 1000;
        try {
            p->Save();
            failed |= kSaveDidNotRefuse;
        } catch (const std::system_error& e) {
            if (e.code().value() != EACCES) failed |= kSaveDidNotRefuse;
        }
        if (!log.sink->Contains("cannot be read (permission denied); it is left as it is"))
            failed |= kNotReported;
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    fs::permissions(Main(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    if (code == kRightsNotDropped) GTEST_SKIP() << "this machine does not let a test drop root's rights";
    ASSERT_NE(code, kStillReadable) << "a file of mode 000 is still readable here";
    EXPECT_FALSE(code & kNotFromBackup) << "the profile is the backup's";
    EXPECT_FALSE(code & kSaveDidNotRefuse) << "a save over the unreadable file fails with EACCES";
    EXPECT_FALSE(code & kNotReported) << "the log says the file cannot be read for lack of permission";
    EXPECT_EQ(ReadBytes(Main()), main);
    EXPECT_EQ(ReadBytes(Backup()), backup);
    EXPECT_EQ(FileNames(folder.Path()),
              (std::vector<std::string>{"rv-user-data.save", "rv-user-data.save.bak"}))
        << "nothing moved aside, nothing new written";
}
