/*
 * Runs the chart command inside the test process on files written to a scratch folder, and
 * compares its status, output and error text. The fixture creates the folder before each test and
 * removes it with its contents afterwards, so no test sees another's files. The cases expect
 * status 0 for a printed tab, 1 for a file that cannot be used and 2 for an unknown tab name.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "ChartCommands.h"
#include "chart/NoteGeneration.h"
#include "chartwriter/ChartWriter.h"

namespace {

class ChartCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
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
    // At 150 BPM a quarter of 480 ticks lasts 0.4 s, so 240 ticks print as 0.200000. The fifth
    // number of a note, 2 here, makes it a Slash; the note without one prints as Single. Both
    // start at tick 0, hence the shared numberNoteID of 2.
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
    // The Easy note starts one quarter in, at 0.4 s, and its 960 ticks last 0.8 s.
    std::ostringstream easy;
    EXPECT_EQ(RunChartCommand(Path("song.bin"), "", easy, err), 0);  // the game's tab by default
    EXPECT_EQ(easy.str(),
              "time 0.400000 duration 0.800000 nodeID 0 stringIndex 60 noteOrder 0 type Single isSlash 0 "
              "isShake 0 numberNoteID 1\n"
              "tab Easy: 1 notes, tempo 150.000 BPM\n");
}

TEST_F(ChartCommand, ReportsFailures) {
    std::ofstream(Path("broken.bin"), std::ios::binary) << "MThd\x00\x00";
    // The last two cases name the same broken file. "easy" gives status 2 and the tab message, so
    // tab names are case-sensitive and a wrong one is reported ahead of the file's damage.
    const struct {
        std::string file, tab;
        int status;
        const char* message;
    } cases[] = {
        {Path("absent.bin"), "Easy", 1, "absent.bin: no such file"},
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

// Whatever the path names, the command answers with one line and a status, without hanging on a
// FIFO or reading a device or a huge file.
TEST_F(ChartCommand, RefusesWhatIsNotASmallRegularFile) {
    using Lumetra::ContentReader::kMaxChartFileBytes;
    // Assigning to the temporary string yields an lvalue that can be passed as the error argument;
    // its text is not needed here.
    ASSERT_TRUE(chartwriter::WriteChartFile(Path("song.bin"), 480, {{0, 120.0}},
                                            {{"Easy", {{0, 240, 60, 90}}}}, std::string() = {}));
    // Nothing ever opens this FIFO for writing, so a plain open for reading would block for good.
    ASSERT_EQ(::mkfifo(Path("pipe.bin").c_str(), 0644), 0);
    std::filesystem::create_directories(Path("folder.bin"));
    // sparse files: their size costs no disk
    std::ofstream(Path("huge.bin"), std::ios::binary).close();
    // One byte over the limit is the smallest size to be refused as too large; limit.bin below
    // tests the other side of the boundary.
    std::filesystem::resize_file(Path("huge.bin"), kMaxChartFileBytes + 1);
    std::ofstream(Path("limit.bin"), std::ios::binary).close();
    std::filesystem::resize_file(Path("limit.bin"), kMaxChartFileBytes);
    const struct {
        std::string file;
        int status;
        std::string message;  // the whole error output, one line
    } cases[] = {
        {Path("song.bin"), 0, ""},
        {Path("absent.bin"), 1, Path("absent.bin") + ": no such file\n"},
        {Path("folder.bin"), 1, Path("folder.bin") + ": not a regular file\n"},
        {Path("pipe.bin"), 1, Path("pipe.bin") + ": not a regular file\n"},
        {"/dev/zero", 1, "/dev/zero: not a regular file\n"},
        {Path("huge.bin"), 1,
         Path("huge.bin") + ": too large: " + std::to_string(kMaxChartFileBytes + 1) +
             " bytes, the limit is " + std::to_string(kMaxChartFileBytes) + "\n"},
        // a file at the limit is read, and refused as a chart
        {Path("limit.bin"), 1, Path("limit.bin") + ": not a Standard MIDI File (no MThd header)\n"},
    };
    for (const auto& c : cases) {
        // The lambda copies these pointers and the case, so the task holds all it uses for as long
        // as it runs.
        auto out = std::make_shared<std::ostringstream>();
        auto err = std::make_shared<std::ostringstream>();
        // Without launch::async the call could be deferred, and the timed wait below would never
        // find it ready.
        auto run =
            std::async(std::launch::async, [=] { return RunChartCommand(c.file, "Easy", *out, *err); });
        if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // a reader blocked opening the FIFO: give it a writer so the test ends, and fail
            const int fd = ::open(Path("pipe.bin").c_str(), O_WRONLY | O_NONBLOCK);
            // O_NONBLOCK makes the open fail at once when nobody is reading the FIFO, so fd may be
            // negative. Otherwise, opening wakes the blocked reader and closing gives it end of
            // file.
            if (fd >= 0) ::close(fd);
            run.wait();
            ADD_FAILURE() << c.file << ": the command did not return";
            continue;
        }
        EXPECT_EQ(run.get(), c.status) << c.file;
        EXPECT_EQ(err->str(), c.message) << c.file;
        // Standard output must hold something exactly when the status is 0.
        EXPECT_EQ(out->str().empty(), c.status != 0) << c.file;
    }
}
