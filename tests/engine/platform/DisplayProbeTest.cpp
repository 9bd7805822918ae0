#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/Backend.h"

namespace engine {
namespace {

// Each case runs in a child process: the answer is kept for the run, and the environment is the
// child's own to change.
void ExitWithAnswer(const char* display, const char* driver) {
    ::unsetenv("WAYLAND_DISPLAY");
    if (display)
        ::setenv("DISPLAY", display, 1);
    else
        ::unsetenv("DISPLAY");
    if (driver)
        ::setenv("SDL_VIDEODRIVER", driver, 1);
    else
        ::unsetenv("SDL_VIDEODRIVER");
    std::_Exit(DisplayAvailable() ? 1 : 0);
}

TEST(DisplayProbe, NoDisplayVariableMeansNoDisplay) {
    EXPECT_EXIT(ExitWithAnswer(nullptr, nullptr), ::testing::ExitedWithCode(0), "");
}

TEST(DisplayProbe, AFakeVideoDriverIsNoDisplay) {
    EXPECT_EXIT(ExitWithAnswer(":0", "dummy"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ExitWithAnswer(":0", "offscreen"), ::testing::ExitedWithCode(0), "");
}

TEST(DisplayProbe, ADisplayNobodyAnswersIsNoDisplay) {
    EXPECT_EXIT(ExitWithAnswer(":4711", "x11"), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace engine
