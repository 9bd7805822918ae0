// The stored-settings store: values by key, atomic saves, damaged files set aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/testing/Harness.h"

using namespace engine;

// Drives the static settings store through rounds of Open, set, Save and Open again, each in its
// own temporary folder, and writes raw files there to stage damage and half-finished saves. The
// store is shared by the whole process, so each settings test closes it before deleting its
// folder. Reads pass a fallback that differs from the expected stored value, which shows whether a
// value was really found. The last test leaves the store out and checks the atomic file write
// directly.
TEST(Settings, ValuesSurviveAReopen) {
    std::string dir = testkit::MakeTempDir();
    Settings::Open(dir);
    EXPECT_EQ(Settings::GetInt("Sound", 1), 1);
    Settings::SetInt("Sound", 0);
    Settings::SetString("Quality", "Low");
    ASSERT_TRUE(Settings::Save());
    Settings::Open(dir);
    EXPECT_EQ(Settings::GetInt("Sound", 1), 0);
    EXPECT_EQ(Settings::GetString("Quality"), "Low");
    EXPECT_EQ(Settings::GetInt("Quality", 7), 7) << "a text is not an integer";
    Settings::Close();
    std::filesystem::remove_all(dir);
}

// Vibration is saved as 0, then as 1, so the main file holds 1 and the backup 0. Once the main
// file is cut short, a read of 0 can come only from the backup: memory last held 1, and the
// fallback is 5.
TEST(Settings, ADamagedFileIsKeptAsideAndTheBackupUsed) {
    std::string dir = testkit::MakeTempDir();
    Settings::Open(dir);
    Settings::SetInt("Vibration", 0);
    ASSERT_TRUE(Settings::Save());
    Settings::SetInt("Vibration", 1);
    ASSERT_TRUE(Settings::Save());  // the first save is now the backup
    { std::ofstream(dir + "/settings.json", std::ios::trunc) << "{\"Vibra"; }
    Settings::Open(dir);
    EXPECT_TRUE(std::filesystem::exists(dir + "/settings.json.damaged"));
    EXPECT_EQ(Settings::GetInt("Vibration", 5), 0) << "restored from the previous good file";
    Settings::Close();
    std::filesystem::remove_all(dir);
}

namespace {
// A missing file yields a marker text, so a comparison fails with a readable message and an empty
// result is never dereferenced.
std::string Slurp(const std::string& path) {
    auto text = ReadTextFile(path);
    return text ? *text : std::string("<missing>");
}
}  // namespace

TEST(Settings, TemporariesOfACutShortSaveAreRemovedAtOpen) {
    std::string dir = testkit::MakeTempDir();
    { std::ofstream(dir + "/settings.json") << "{\"Sound\": 0}"; }
    struct Case {
        const char* name;
        bool removed;
    };
    // Among these names, the ones to be removed are the settings file's own name plus ".tmp" and
    // digits; a bare ".tmp", a suffix of letters or another file's name must survive.
    const Case cases[] = {
        {"settings.json.tmp4242", true},  // left by a process that died mid-save
        {"settings.json.tmp1", true},      {"settings.json.tmp", false},     // not a name a save uses
        {"settings.json.tmpnotes", false}, {"profile.save.tmp4242", false},  // someone else's file
    };
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before Open looks at the folder.
    for (const Case& c : cases) std::ofstream(dir + "/" + c.name) << "{\"Sou";
    Settings::Open(dir);
    EXPECT_EQ(Settings::GetInt("Sound", 1), 0) << "the real file is read as before";
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir + "/" + c.name), !c.removed) << c.name;
    ASSERT_TRUE(Settings::Save());
    Settings::Close();
    std::filesystem::remove_all(dir);
}

TEST(Settings, ASecondDamagedFileDoesNotReplaceTheFirstKeptAside) {
    std::string dir = testkit::MakeTempDir();
    // Three different texts, none of them complete JSON, so each kept file can be matched to the
    // round that produced it.
    const std::string damaged[] = {"{\"first", "[\"second", "third}"};
    for (const std::string& text : damaged) {
        { std::ofstream(dir + "/settings.json", std::ios::trunc) << text; }
        Settings::Open(dir);
        // No Save has run in this folder yet, so there is no backup to restore from and the read
        // gives its fallback, 7.
        EXPECT_EQ(Settings::GetInt("Sound", 7), 7) << "nothing readable: empty store";
        EXPECT_FALSE(std::filesystem::exists(dir + "/settings.json")) << "moved aside, not left in place";
    }
    EXPECT_EQ(Slurp(dir + "/settings.json.damaged"), damaged[0]);
    EXPECT_EQ(Slurp(dir + "/settings.json.damaged.1"), damaged[1]);
    EXPECT_EQ(Slurp(dir + "/settings.json.damaged.2"), damaged[2]);
    Settings::SetInt("Sound", 1);
    ASSERT_TRUE(Settings::Save());
    Settings::Open(dir);
    EXPECT_EQ(Settings::GetInt("Sound", 7), 1) << "a good save after the damage reads back";
    EXPECT_EQ(Slurp(dir + "/settings.json.damaged"), damaged[0]) << "a good open leaves the evidence alone";
    Settings::Close();
    std::filesystem::remove_all(dir);
}

TEST(Files, AtomicWriteReplacesAndKeepsThePreviousFile) {
    std::string dir = testkit::MakeTempDir();
    std::string path = dir + "/f.txt";
    ASSERT_TRUE(WriteFileAtomically(path, "one"));
    ASSERT_TRUE(WriteFileAtomically(path, "two"));
    EXPECT_EQ(*ReadTextFile(path), "two");
    EXPECT_EQ(*ReadTextFile(path + ".bak"), "one");
    std::string err;
    // The parent of this path is the regular file f.txt, so the write has to fail, and it must
    // also fill in the error text.
    EXPECT_FALSE(WriteFileAtomically(path + "/inside-a-file", "x", &err)) << "a file is not a folder";
    EXPECT_FALSE(err.empty());
    // Scanned after two good writes and one failed one, so leftovers of either kind would be
    // found.
    for (auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << "no temporary file is left";
    std::filesystem::remove_all(dir);
}
