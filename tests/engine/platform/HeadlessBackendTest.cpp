/*
 * Exercises the backend that runs without a window: input is pushed in by the test and polled out,
 * and drawing goes to a picture that can be read back. A picture has to be requested before
 * BeginFrame, which otherwise returns null, and EndFrame closes the frame in either case. Pixels
 * are read as four bytes each, red first, row by row from the top. Every test builds its own
 * backend, so no events, requests or pictures are shared between them.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/Backend.h"

namespace engine {
namespace {

// At 90 by 160 a whole picture is only 57600 bytes, cheap to read back and compare. The font path
// is needed by the tests that draw text.
BackendOptions SmallScreen() {
    BackendOptions o;
    o.width = 90;
    o.height = 160;
    o.fontPath = RAVLUNE_RESOURCE_DIR "/fonts/DejaVuSans.ttf";
    return o;
}

TEST(HeadlessBackend, DeliversPushedEventsOnceInOrder) {
    HeadlessBackend b(SmallScreen());
    using K = InputEvent::Kind;
    b.PushEvent({K::PointerDown, 0, {10, 20}, 0});
    b.PushEvent({K::PointerMove, 0, {12, 25}, 0});
    b.PushEvent({K::KeyDown, 0, {}, 'a'});
    b.PushEvent({K::PointerUp, 0, {12, 25}, 0});

    std::vector<InputEvent> got{{K::Quit, 0, {}, 0}};  // PollEvents appends
    b.PollEvents(got);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].kind, K::Quit);
    EXPECT_EQ(got[1].kind, K::PointerDown);
    EXPECT_EQ(got[1].position, (Vec2{10, 20}));
    EXPECT_EQ(got[2].kind, K::PointerMove);
    EXPECT_EQ(got[3].key, 'a');
    EXPECT_EQ(got[4].kind, K::PointerUp);

    // The first poll must have emptied the queue, so polling again adds nothing.
    got.clear();
    b.PollEvents(got);
    EXPECT_TRUE(got.empty());
}

TEST(HeadlessBackend, DrawsOnlyFramesWhosePictureWasAskedFor) {
    HeadlessBackend b(SmallScreen());
    EXPECT_TRUE(b.IsHeadless());
    EXPECT_EQ(b.BeginFrame(), nullptr);
    b.EndFrame();

    b.RequestPicture();
    Painter* p = b.BeginFrame();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Width(), 90);
    EXPECT_EQ(p->Height(), 160);
    p->Clear(Color{0, 1, 0, 1});
    p->DrawText("Hi", {5, 5}, 20, Color::White());
    b.EndFrame();

    EXPECT_EQ(b.BeginFrame(), nullptr);  // the request covered one frame
    b.EndFrame();

    std::vector<std::uint8_t> px(90 * 160 * 4);
    ASSERT_TRUE(p->ReadPixels(px));  // the last picture stays readable
    // Pixel (80, 150) lies far from the text at (5, 5), so it still shows the green of the clear.
    const size_t corner = (150 * 90 + 80) * 4;
    EXPECT_EQ(px[corner + 1], 255);
    EXPECT_EQ(px[corner], 0);
    int white = 0;
    // The green background has no red, so a high red byte can only come from the white text.
    for (size_t i = 0; i < px.size(); i += 4) white += px[i] > 200;
    EXPECT_GT(white, 10);
}

TEST(HeadlessBackend, ReportsItsScreenAndRecordsDeviceRequests) {
    HeadlessBackend b(SmallScreen());
    EXPECT_EQ(b.ScreenWidth(), 90);
    EXPECT_EQ(b.ScreenHeight(), 160);
    b.Vibrate(40);
    b.Vibrate(40);
    // Equal requests are counted one by one, not merged.
    EXPECT_EQ(b.VibrationCount(), 2);
    EXPECT_TRUE(b.OpenUrl("https://example.org/privacy"));
    EXPECT_FALSE(b.OpenUrl("file:///etc/passwd"));
    // Only the accepted address is recorded; the refused one leaves no trace.
    EXPECT_EQ(b.OpenedUrls(), std::vector<std::string>{"https://example.org/privacy"});
}

// Mixes gradients, a glow, soft edges and text, where differences between runs would show. Each
// call uses a new backend, and the pixels are copied out before that backend and its painter go
// away.
std::vector<std::uint8_t> DrawSamplePicture() {
    HeadlessBackend b(SmallScreen());
    b.RequestPicture();
    Painter* p = b.BeginFrame();
    p->FillVerticalGradient({0, 0, 90, 160}, Color{0.1f, 0, 0.3f, 1}, Color{0, 0.2f, 0.4f, 1});
    p->FillRadialGlow({45, 80}, 40, Color{1, 0.5f, 0.8f, 0.6f});
    p->FillRoundedRect({20, 60, 50, 40}, 10, Color{1, 0.3f, 0.6f, 0.9f});
    p->DrawLine({0, 10}, {90, 150}, 2.5f, Color::White());
    p->DrawText("42", {45, 20}, 22, Color::White(), TextAlign::Center);
    b.EndFrame();
    std::vector<std::uint8_t> px(90 * 160 * 4);
    EXPECT_TRUE(p->ReadPixels(px));
    return px;
}

// Translucent drawing leaves the frame's alpha a few levels under opaque; a saved screenshot is
// opaque everywhere all the same.
TEST(HeadlessBackend, SavedPicturesAreOpaque) {
    HeadlessBackend b(SmallScreen());
    b.RequestPicture();
    Painter* p = b.BeginFrame();
    p->Clear(Color{0.1f, 0.05f, 0.2f, 1});
    p->FillRadialGlow({45, 80}, 40, Color{1, 0.5f, 0.8f, 0.6f});
    p->FillRoundedRect({20, 60, 50, 40}, 10, Color{1, 0.3f, 0.6f, 0.5f});
    const std::string path = ::testing::TempDir() + "/ravlune-opaque.png";
    ASSERT_TRUE(p->SavePng(path));
    b.EndFrame();
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    // The PNG may load in another layout. RGBA32 puts alpha in the fourth byte of each pixel on
    // any byte order, which the loop below relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    // Rows are found through the pitch, since a surface row may be longer than its width times
    // four.
    int translucent = 0;
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x)
            translucent += static_cast<const std::uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3] != 255;
    EXPECT_EQ(translucent, 0);
    SDL_FreeSurface(rgba);
    std::remove(path.c_str());
}

TEST(HeadlessBackend, TheSameDrawingGivesTheSamePixels) {
    const auto first = DrawSamplePicture();
    EXPECT_EQ(first, DrawSamplePicture());
}

TEST(HeadlessBackend, DefaultsToThePortraitSize) {
    HeadlessBackend b(BackendOptions{});
    EXPECT_EQ(b.ScreenWidth(), 540);
    EXPECT_EQ(b.ScreenHeight(), 960);
}

}  // namespace
}  // namespace engine
