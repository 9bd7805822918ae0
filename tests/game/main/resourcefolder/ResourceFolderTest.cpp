/*
 * Checks the order in which FindResourceFolder picks a folder: the flag, the environment, a folder
 * beside the binary, the installed layout, then the build tree, with a reason given for the
 * choice. The fixture makes a new install tree for each of its tests, and Inputs() gives a base
 * that a test then alters. The last test does not use the tree and checks that RunningExecutable
 * finds the running binary for each argument tried.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ResourceFolder.h"

namespace fs = std::filesystem;

namespace {

// A throw-away install tree: prefix/bin/ravlune with resource folders laid out per case.
class ResourceFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ravlune-resource-folder-XXXXXX").string();
        // mkdtemp writes the real name over the XXXXXX in this buffer, so prefix can only be taken
        // from it afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        prefix = pattern;
        fs::create_directories(prefix / "bin");
        std::ofstream(prefix / "bin" / "ravlune") << "binary";
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failure here instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(prefix, ec);
    }
    // A folder the game can start from (it holds the scene build list).
    fs::path MakeResources(const fs::path& relative) {
        fs::path folder = prefix / relative;
        fs::create_directories(folder / "scenes");
        std::ofstream(folder / "scenes" / "build.json") << "[]";
        return folder;
    }
    ResourceFolderInputs Inputs() const {
        ResourceFolderInputs in;
        in.executable = prefix / "bin" / "ravlune";
        // The path is relative to the binary's folder: prefix/bin/../share/ravlune/resources is
        // prefix/share/ravlune/resources, the path the table expects.
        in.installedRelative = "../share/ravlune/resources";
        in.buildTree = "/src/resources";
        return in;
    }

    fs::path prefix;
};

TEST_F(ResourceFolderTest, TheFirstRuleThatMatchesWins) {
    const std::string share = (prefix / "share/ravlune/resources").string();
    const std::string beside = (prefix / "bin/resources").string();
    struct Case {
        const char* what;
        std::string flag, environment;
        bool installShare, installBeside, installIsEmpty;
        std::string expected, reason;
    };
    const Case cases[] = {
        {"the command line over everything", "/my/res", "/env/res", true, true, false, "/my/res",
         "--resources"},
        {"the environment over an install", "", "/env/res", true, false, false, "/env/res",
         "RAVLUNE_RESOURCES"},
        {"the install layout next to the binary", "", "", true, false, false, share,
         "installed with the binary"},
        {"a folder beside the binary before the layout", "", "", true, true, false, beside,
         "beside the binary"},
        {"nothing installed: the source tree", "", "", false, false, false, "/src/resources",
         "the source tree the game was built from"},
        {"an installed folder without scenes is not used", "", "", true, false, true, "/src/resources",
         "the source tree the game was built from"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // The rows share one prefix, so folders made for the previous row must go first, or a
        // later row would find an install it does not ask for.
        fs::remove_all(prefix / "share", ec);
        fs::remove_all(prefix / "bin/resources", ec);
        if (c.installShare) {
            fs::path folder = MakeResources("share/ravlune/resources");
            // The folder itself stays and only scenes goes, so this row shows that existing is not
            // enough to be chosen.
            if (c.installIsEmpty) fs::remove_all(folder / "scenes");
        }
        if (c.installBeside) MakeResources("bin/resources");
        ResourceFolderInputs in = Inputs();
        in.flag = c.flag;
        in.environment = c.environment;
        const ResourceFolder found = FindResourceFolder(in);
        EXPECT_EQ(found.path, c.expected);
        EXPECT_EQ(found.reason, c.reason);
    }
}

TEST_F(ResourceFolderTest, NoInstallIsLookedForWithoutABinaryPathOrALayout) {
    MakeResources("share/ravlune/resources");
    ResourceFolderInputs unknownBinary = Inputs();
    // Without a binary path there is nothing to resolve the relative layout against, so the
    // install made above is passed over.
    unknownBinary.executable.clear();
    EXPECT_EQ(FindResourceFolder(unknownBinary).path, "/src/resources");
    ResourceFolderInputs noLayout = Inputs();
    noLayout.installedRelative.clear();
    EXPECT_EQ(FindResourceFolder(noLayout).path, "/src/resources");
}

TEST(RunningExecutable, IsThisProcessWhateverArgv0Says) {
    const fs::path self = fs::canonical("/proc/self/exe");
    for (const char* argv0 : {"game_resource_folder_tests", "./nowhere/ravlune", ""}) {
        SCOPED_TRACE(argv0);
        EXPECT_EQ(RunningExecutable(argv0), self);
    }
}

}  // namespace
