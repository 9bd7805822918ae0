// Reading files handed to us from outside: only regular files, never more than the limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Resources.h"
#include "engine/testing/Harness.h"

using namespace engine;

// Each case goes through ReadRegularFile and CheckRegularFile with the same path and limit, so the
// two have to agree on the verdict. The limit is inclusive: the 100-byte file is accepted at 100
// and refused at 99.
TEST(BoundedRead, ReadsARegularFileWithinTheLimitAndRefusesEverythingElse) {
    std::string dir = testkit::MakeTempDir();
    std::string file = dir + "/song.bin";
    std::ofstream(file, std::ios::binary) << std::string(100, 'x');
    std::string fifo = dir + "/pipe";
    // Nothing opens this pipe for writing, so an ordinary blocking open for reading would wait
    // forever.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::string path;
        std::uint64_t limit;
        FileCheck expected;
        const char* message;
    } cases[] = {
        {file, 100, FileCheck::Ok, ""},
        {file, 99, FileCheck::TooLarge, "too large: 100 bytes, the limit is 99"},
        {dir, 1 << 20, FileCheck::NotRegular, "not a regular file"},
        {fifo, 1 << 20, FileCheck::NotRegular, "not a regular file"},  // and does not hang
        {"/dev/zero", 1 << 20, FileCheck::NotRegular, "not a regular file"},
        {dir + "/missing", 1 << 20, FileCheck::Missing, "no such file"},
    };
    for (const auto& c : cases) {
        std::string error;
        // Starts at a value that no case expects, so a read that forgets to report its verdict
        // fails the comparison.
        FileCheck why = FileCheck::Unreadable;
        auto data = ReadRegularFile(c.path, c.limit, &error, &why);
        EXPECT_EQ(why, c.expected) << c.path;
        EXPECT_EQ(CheckRegularFile(c.path, c.limit), c.expected) << c.path;
        if (c.expected == FileCheck::Ok) {
            ASSERT_TRUE(data) << c.path;
            EXPECT_EQ(data->size(), 100u);
        } else {
            EXPECT_FALSE(data) << c.path;
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            EXPECT_NE(error.find(c.path), std::string::npos) << "the message names the file: " << error;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(BoundedRead, AFileWithoutReadPermissionIsReportedAsSuch) {
    // Permission bits do not stop root from reading, so the refusal could not be provoked there.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    std::string dir = testkit::MakeTempDir();
    std::string file = dir + "/locked";
    std::ofstream(file) << "secret";
    ::chmod(file.c_str(), 0);
    EXPECT_EQ(CheckRegularFile(file, 100), FileCheck::NoPermission);
    // Removing a file needs write permission on its directory, not on the file, so the locked one
    // goes too.
    std::filesystem::remove_all(dir);
}
