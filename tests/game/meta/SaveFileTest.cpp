// The save file on disk: replaced through a flushed temporary file, the old one kept as the
// backup, damaged files moved aside and the backup used instead.
#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

#include "ProfileTestSupport.h"
#include "meta/profile/SaveFile.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// file is built from the folder's path and the logger, so both have to be declared above it.
struct SaveFileTest : ::testing::Test {
    ScratchFolder folder;
    CapturingLogger log;
    SaveFile file{folder.Path() / "rv-user-data.save", log.logger};

    // Accepts bytes that start with 'G' (good), refuses anything else.
    std::string accepted;
    SaveFile::Source Read() {
        // Emptied first, so that text from an earlier read cannot pass for the result of this one.
        accepted.clear();
        return file.Read([this](std::span<const std::uint8_t> b) {
            // Throwing is how the callback refuses content; SaveFile then treats the file as
            // damaged and puts the exception's text into the log.
            if (b.empty() || b[0] != 'G') throw std::runtime_error("bad bytes");
            accepted.assign(b.begin(), b.end());
        });
    }
    static std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
};

}  // namespace

TEST_F(SaveFileTest, EachWriteKeepsTheFileItReplacesAsBackup) {
    file.Write(Bytes("G1"));
    // The first write replaces nothing, so there is no backup yet.
    EXPECT_EQ(FileNames(folder.Path()), (std::vector<std::string>{"rv-user-data.save"}));
    file.Write(Bytes("G2"));
    file.Write(Bytes("G3"));
    EXPECT_EQ(FileNames(folder.Path()),
              (std::vector<std::string>{"rv-user-data.save", "rv-user-data.save.bak"}));
    EXPECT_EQ(ReadBytes(file.Path()), Bytes("G3"));
    // Only one older version is kept: the third write puts G2 where G1 was.
    EXPECT_EQ(ReadBytes(file.BackupPath()), Bytes("G2"));
}

TEST_F(SaveFileTest, AFailedWriteThrowsAndLeavesTheOldFile) {
    file.Write(Bytes("G1"));
    fs::create_directory(file.TempPath());  // the temporary file cannot be created
    EXPECT_THROW(file.Write(Bytes("G2")), std::system_error);
    EXPECT_EQ(ReadBytes(file.Path()), Bytes("G1"));
    // The failure comes before the old file is touched, so it has not been moved to the backup's
    // name either.
    EXPECT_FALSE(fs::exists(file.BackupPath()));
}

TEST_F(SaveFileTest, WritingIntoAMissingFolderCreatesIt) {
    SaveFile nested(folder.Path() / "a" / "b" / "rv-user-data.save", log.logger);
    nested.Write(Bytes("G1"));
    EXPECT_EQ(ReadBytes(nested.Path()), Bytes("G1"));
}

TEST_F(SaveFileTest, ReadsTheFileWhenItIsGood) {
    file.Write(Bytes("G1"));
    file.Write(Bytes("G2"));
    EXPECT_EQ(Read(), SaveFile::Source::Main);
    EXPECT_EQ(accepted, "G2");
}

TEST_F(SaveFileTest, NothingToReadIsAFirstStartAndTouchesNothing) {
    EXPECT_EQ(Read(), SaveFile::Source::None);
    EXPECT_TRUE(FileNames(folder.Path()).empty());
    // A missing file is normal on a first start and is not worth a log line.
    EXPECT_TRUE(log.sink->Lines().empty());
}

TEST_F(SaveFileTest, ADamagedFileIsKeptAsideAndTheBackupRead) {
    file.Write(Bytes("G1"));
    file.Write(Bytes("G2"));
    // Written past SaveFile, so the backup still holds G1; file.Write would have moved G2 there.
    WriteBytes(file.Path(), Bytes("broken"));
    EXPECT_EQ(Read(), SaveFile::Source::Backup);
    EXPECT_EQ(accepted, "G1");
    EXPECT_EQ(ReadBytes(folder.Path() / "rv-user-data.save.damaged-1"), Bytes("broken"));
    // The damaged file is moved, not copied, and reading does not put the backup in its place: the
    // main file stays missing until the next write.
    EXPECT_FALSE(fs::exists(file.Path()));
    EXPECT_TRUE(log.sink->Contains("rv-user-data.save cannot be read (bad bytes); kept as"));
    EXPECT_TRUE(log.sink->Contains("restored from the backup"));
}

TEST_F(SaveFileTest, ABackupAloneIsRead) {
    // A crash between the two renames of a write leaves only the backup.
    WriteBytes(file.BackupPath(), Bytes("G0"));
    EXPECT_EQ(Read(), SaveFile::Source::Backup);
    EXPECT_EQ(accepted, "G0");
}

TEST_F(SaveFileTest, WhenNeitherReadsBothAreKeptAsideNeverOverwritten) {
    // With number 1 taken, the damaged main file has to become number 2. The backup is numbered
    // under its own name and so starts at 1.
    WriteBytes(folder.Path() / "rv-user-data.save.damaged-1", Bytes("older damage"));
    WriteBytes(file.Path(), Bytes("bad main"));
    WriteBytes(file.BackupPath(), Bytes("bad backup"));
    EXPECT_EQ(Read(), SaveFile::Source::None);
    EXPECT_EQ(ReadBytes(folder.Path() / "rv-user-data.save.damaged-1"), Bytes("older damage"));
    EXPECT_EQ(ReadBytes(folder.Path() / "rv-user-data.save.damaged-2"), Bytes("bad main"));
    EXPECT_EQ(ReadBytes(folder.Path() / "rv-user-data.save.bak.damaged-1"), Bytes("bad backup"));
    EXPECT_TRUE(log.sink->Contains("No readable save file; starting a new profile"));
}

TEST_F(SaveFileTest, AnOversizedFileIsNotReadButKept) {
    // One byte over the limit, and starting with the G that the callback accepts, so only the size
    // can be the reason for refusing it.
    std::vector<std::uint8_t> huge(SaveFile::kMaxBytes + 1, 'G');
    WriteBytes(file.Path(), huge);
    EXPECT_EQ(Read(), SaveFile::Source::None);
    EXPECT_EQ(fs::file_size(folder.Path() / "rv-user-data.save.damaged-1"), huge.size());
}

TEST_F(SaveFileTest, AFolderInPlaceOfTheFileIsDamageToo) {
    // A folder cannot be read as a save file, but it can be renamed like one, so it is moved aside
    // whole and the name is free again.
    fs::create_directory(file.Path());
    EXPECT_EQ(Read(), SaveFile::Source::None);
    EXPECT_TRUE(fs::is_directory(folder.Path() / "rv-user-data.save.damaged-1"));
}
