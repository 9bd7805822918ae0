#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/platform/Backend.h"

// The display libraries' own allocations outlive main; they are not ours to free.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace engine {
namespace {

// Runs only where a real display answers (a desktop, or Xvfb with DISPLAY set).
TEST(WindowBackend, OpensAPortraitWindowAndDrawsIntoIt) {
    if (!DisplayAvailable()) GTEST_SKIP() << "no display here";
    BackendOptions o;
    o.fontPath = RAVLUNE_RESOURCE_DIR "/fonts/DejaVuSans.ttf";
    o.vsync = false;
    std::string error;
    auto window = CreateWindowBackend(o, error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_FALSE(window->IsHeadless());
    EXPECT_GE(window->ScreenWidth(), 540);
    EXPECT_GE(window->ScreenHeight(), 960 * window->ScreenWidth() / 540 - 1);

    std::vector<InputEvent> events;
    window->PollEvents(events);  // the window's own start-up events map without trouble
    for (int frame = 0; frame < 2; ++frame) {
        Painter* p = window->BeginFrame();
        ASSERT_NE(p, nullptr);
        p->Clear(Color{0, 0, 1, 1});
        p->FillCircle({p->Width() / 2.0f, p->Height() / 2.0f}, 60, Color{1, 0, 0, 1});
        p->DrawText("Ravlune", {20, 20}, 30, Color::White());
        if (frame == 1) {
            // Read before presenting: after a present the back buffer's content is undefined.
            std::vector<std::uint8_t> px(static_cast<size_t>(p->Width()) * p->Height() * 4);
            ASSERT_TRUE(p->ReadPixels(px));
            const size_t centre = (static_cast<size_t>(p->Height() / 2) * p->Width() + p->Width() / 2) * 4;
            EXPECT_GT(px[centre], 200);
            EXPECT_LT(px[centre + 2], 50);
            EXPECT_GT(px[2], 200);  // corner stays blue
        }
        window->EndFrame();
    }
    EXPECT_FALSE(window->OpenUrl("file:///etc/passwd"));
    window->Vibrate(20);  // no rumble device here: a quiet no-op
}

}  // namespace
}  // namespace engine
