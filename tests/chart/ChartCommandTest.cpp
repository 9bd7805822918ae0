#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChartCommands.h"
#include "chartwriter/ChartWriter.h"

namespace {

class ChartCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("chartcmd-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

}  // namespace

TEST_F(ChartCommand, PrintsEveryNoteAndTheTempo) {
    std::string error;
    ASSERT_TRUE(chartwriter::WriteChartFile(
        Path("song.bin"), 480, {{0, 150.0}},
        {{"Hard", {{0, 240, 64, 100, 2}, {0, 240, 67, 100}}}, {"Easy", {{480, 960, 60, 90}}}}, error));
    std::ostringstream out, err;
    EXPECT_EQ(RunChartCommand(Path("song.bin"), "Hard", out, err), 0) << err.str();
    EXPECT_EQ(out.str(),
              "time 0.000000 duration 0.200000 nodeID 0 stringIndex 64 noteOrder 0 type Slash isSlash 1 "
              "isShake 0 numberNoteID 2\n"
              "time 0.000000 duration 0.200000 nodeID 1 stringIndex 67 noteOrder 1 type Single isSlash 0 "
              "isShake 0 numberNoteID 2\n"
              "tab Hard: 2 notes, tempo 150.000 BPM\n");
    std::ostringstream easy;
    EXPECT_EQ(RunChartCommand(Path("song.bin"), "", easy, err), 0);  // the game's tab by default
    EXPECT_EQ(easy.str(),
              "time 0.400000 duration 0.800000 nodeID 0 stringIndex 60 noteOrder 0 type Single isSlash 0 "
              "isShake 0 numberNoteID 1\n"
              "tab Easy: 1 notes, tempo 150.000 BPM\n");
}

TEST_F(ChartCommand, ReportsFailures) {
    std::ofstream(Path("broken.bin"), std::ios::binary) << "MThd\x00\x00";
    const struct {
        std::string file, tab;
        int status;
        const char* message;
    } cases[] = {
        {Path("absent.bin"), "Easy", 1, "cannot open"},
        {Path("broken.bin"), "Easy", 1, "cut short"},
        {Path("broken.bin"), "easy", 2, "unknown tab \"easy\""},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunChartCommand(c.file, c.tab, out, err), c.status) << c.file;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_TRUE(out.str().empty());
    }
}
