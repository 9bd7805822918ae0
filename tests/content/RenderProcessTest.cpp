// The renderer's child processes: argument lists go to the program as they are (no shell), and
// every way a tool can fail is reported as a failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "render/Process.h"
#include "render/Renderer.h"

namespace fs = std::filesystem;
using songmaker::RunProcess;

namespace {

// The process id keeps test processes running at the same time out of each other's directory.
// Anything left under that name is deleted first, so each test starts empty; the tests remove
// their directory at the end.
fs::path TempDir(const char* name) {
    const fs::path dir = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(RenderProcess, NamesReachTheProgramLiterally) {
    const fs::path dir = TempDir("songmaker-process");
    // Passed to a shell, this one name would split at the semicolon and run two more touch
    // commands, creating b and c. Passed as it is, it makes a single oddly named file.
    const std::string odd = (dir / "a;touch b $(touch c)").string();
    const auto result = RunProcess({"touch", odd}, (dir / "log").string());
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(fs::exists(odd));
    EXPECT_FALSE(fs::exists(dir / "b"));
    EXPECT_FALSE(fs::exists(dir / "c"));
    // A shell would run in the current directory, so b is looked for there too.
    EXPECT_FALSE(fs::exists("b"));
    fs::remove_all(dir);
}

TEST(RenderProcess, FailuresAreReportedAsFailures) {
    const fs::path dir = TempDir("songmaker-process-fail");
    const std::string log = (dir / "log").string();
    struct Case {
        std::vector<std::string> argv;
        const char* says;
    };
    // One case for each way to fail: a non-zero exit, death by a signal (the shell kills itself
    // through $$), a program that does not exist and an empty argument list.
    const Case cases[] = {
        {{"false"}, "exited with status 1"},
        {{"sh", "-c", "kill -9 $$"}, "killed by signal 9"},
        {{"no-such-program-for-songmaker"}, "could not be started"},
        {{}, "no program"},
    };
    for (const Case& c : cases) {
        const auto result = RunProcess(c.argv, log);
        EXPECT_FALSE(result.ok) << c.says;
        EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
    }
    fs::remove_all(dir);
}

TEST(RenderProcess, AFailedRenderLeavesNoMp3Behind) {
    const fs::path dir = TempDir("songmaker-render-fail");
    songmaker::RenderTools tools;
    // A synthesizer that cannot start fails the render, after which neither the final file nor a
    // .part file may remain.
    tools.fluidsynth = "no-such-synth-for-songmaker";
    const std::string mp3 = (dir / "song.mp3").string();
    const auto result = songmaker::RenderToMp3(tools, (dir / "song.mid").string(), mp3, dir.string());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(fs::exists(mp3));
    EXPECT_FALSE(fs::exists(mp3 + ".part"));
    fs::remove_all(dir);
}

}  // namespace
