// The stored-settings store: values by key, atomic saves, damaged files set aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/testing/Harness.h"

using namespace engine;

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

TEST(Files, AtomicWriteReplacesAndKeepsThePreviousFile) {
    std::string dir = testkit::MakeTempDir();
    std::string path = dir + "/f.txt";
    ASSERT_TRUE(WriteFileAtomically(path, "one"));
    ASSERT_TRUE(WriteFileAtomically(path, "two"));
    EXPECT_EQ(*ReadTextFile(path), "two");
    EXPECT_EQ(*ReadTextFile(path + ".bak"), "one");
    std::string err;
    EXPECT_FALSE(WriteFileAtomically(path + "/inside-a-file", "x", &err)) << "a file is not a folder";
    EXPECT_FALSE(err.empty());
    for (auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << "no temporary file is left";
    std::filesystem::remove_all(dir);
}
