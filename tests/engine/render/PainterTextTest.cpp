/*
 * Checks text drawing by what it leaves on the surface and by the counters of the painter's text
 * cache. Expected positions come from MeasureText, so the tests hold the drawn glyphs and the
 * measured size to each other without fixed glyph widths. Cache tests draw strings in a set order
 * and follow hits, misses and entries. The last ones cover odd input, the bold style, and fonts
 * that cannot be read.
 */
#include "PainterFixture.h"
#include "engine/core/Log.h"

namespace engine::testing {
namespace {

// Bounding box of the lit pixels, or {-1,...} when nothing is lit.
struct Box {
    // The upper bounds are inclusive, so a single lit pixel gives x0 == x1. A value of -1 also
    // marks a bound not yet set while LitBox scans.
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
};

class PainterText : public PainterTest {
protected:
    Box LitBox() {
        const auto& p = Pixels();
        Box b;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
                if (!(p[i] || p[i + 1] || p[i + 2])) continue;
                if (b.x0 < 0 || x < b.x0) b.x0 = x;
                if (b.y0 < 0 || y < b.y0) b.y0 = y;
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
        return b;
    }
};

TEST_F(PainterText, TextLightsPixelsOnlyInsideItsMeasuredBox) {
    const Vec2 size = painter_->MeasureText("Score 120", 24);
    ASSERT_GT(size.x, 40);
    ASSERT_GT(size.y, 20);
    painter_->DrawText("Score 120", {30, 50}, 24, Color::White());
    const Box b = LitBox();
    ASSERT_GE(b.x0, 0) << "nothing drawn";
    EXPECT_GE(b.x0, 30);
    EXPECT_GE(b.y0, 50);
    // The box is inclusive and the measured size is not, hence a strict comparison on the right
    // and bottom but not on the left and top.
    EXPECT_LT(b.x1, 30 + size.x);
    EXPECT_LT(b.y1, 50 + size.y);
    EXPECT_GT(b.x1 - b.x0, size.x * 0.8f);  // the text fills most of its width
}

TEST_F(PainterText, TextTakesItsColourFromTheTint) {
    painter_->DrawText("MMMM", {10, 10}, 40, Color{0, 1, 0, 1});
    const auto& p = Pixels();
    int green = 0;
    for (size_t i = 0; i < p.size(); i += 4) {
        // Checked on all pixels, so the soft edges of the glyphs must take the tint as well and
        // not blend from white.
        EXPECT_EQ(p[i], 0);
        EXPECT_EQ(p[i + 2], 0);
        if (p[i + 1] > 200) ++green;
    }
    EXPECT_GT(green, 100);
}

TEST_F(PainterText, AlignmentAnchorsLeftCentreOrRight) {
    const float width = painter_->MeasureText("Ravlune", 20).x;
    struct Case {
        TextAlign align;
        float expectedLeft;
    };
    // All three anchor at x 100. If the text were 70 wide, the left edges would be expected at
    // 100, 65 and 30; the tolerance of 3 leaves room for blank space before the first glyph.
    for (const Case c : {Case{TextAlign::Left, 100}, Case{TextAlign::Center, 100 - width / 2},
                         Case{TextAlign::Right, 100 - width}}) {
        painter_->Clear(Color::Black());
        painter_->DrawText("Ravlune", {100, 60}, 20, Color::White(), c.align);
        const Box b = LitBox();
        EXPECT_NEAR(b.x0, c.expectedLeft, 3) << static_cast<int>(c.align);
    }
}

TEST_F(PainterText, LongerTextAndBiggerSizesMeasureLarger) {
    const Vec2 a = painter_->MeasureText("12", 20), b = painter_->MeasureText("1234", 20);
    const Vec2 big = painter_->MeasureText("12", 40);
    EXPECT_GT(b.x, a.x * 1.8f);
    EXPECT_GT(big.y, a.y * 1.8f);
    const Vec2 twoLines = painter_->MeasureText("12\n34", 20);
    EXPECT_GT(twoLines.y, a.y * 1.8f);
    EXPECT_EQ(painter_->MeasureText("", 20).x, 0);
}

TEST_F(PainterText, DrawingTheSameStringAgainIsServedFromTheCache) {
    painter_->DrawText("Lives 3", {0, 0}, 18, Color::White());
    painter_->DrawText("Lives 3", {0, 40}, 18, Color{1, 0, 0, 1});  // another colour, same texture
    painter_->DrawText("Lives 3", {0, 80}, 24, Color::White());     // another size, a new one
    // The first and third draws miss and the second hits: size is part of what identifies a cached
    // string, and colour is not, since it is applied as a tint.
    const TextCacheStats s = painter_->GetTextCacheStats();
    EXPECT_EQ(s.misses, 2u);
    EXPECT_EQ(s.hits, 1u);
    EXPECT_EQ(s.entries, 2u);
    EXPECT_GT(s.bytes, 0u);
}

TEST_F(PainterText, TheLeastRecentlyDrawnStringIsDroppedFirst) {
    // The byte limit of 1 GiB is far above what these letters need, so the limit of two entries
    // alone decides what is dropped.
    painter_->SetTextCacheLimits(2, 1u << 30);
    painter_->DrawText("A", {0, 0}, 16, Color::White());
    painter_->DrawText("B", {0, 0}, 16, Color::White());
    painter_->DrawText("A", {0, 0}, 16, Color::White());  // A is now the most recent
    painter_->DrawText("C", {0, 0}, 16, Color::White());  // drops B
    painter_->DrawText("A", {0, 0}, 16, Color::White());
    // A, B and C each missed once. This last draw of A had to hit, which shows that the second
    // draw of A protected it and B went instead.
    EXPECT_EQ(painter_->GetTextCacheStats().misses, 3u);
    painter_->DrawText("B", {0, 0}, 16, Color::White());
    const TextCacheStats s = painter_->GetTextCacheStats();
    // B was dropped, so drawing it again is the fourth miss, and it pushes out another entry to
    // stay at two.
    EXPECT_EQ(s.misses, 4u);
    EXPECT_EQ(s.entries, 2u);
}

TEST_F(PainterText, TheByteBudgetBoundsTheCache) {
    painter_->SetTextCacheLimits(1000, 1);  // every string is over budget; only the newest stays
    for (const char* s : {"one", "two", "three"}) painter_->DrawText(s, {0, 0}, 16, Color::White());
    EXPECT_EQ(painter_->GetTextCacheStats().entries, 1u);
    EXPECT_GT(LitPixels(0, 0, kW, kH), 0);  // the newest was still drawn
}

TEST_F(PainterText, EmptyOrOddTextDrawsSafely) {
    painter_->DrawText("", {10, 10}, 20, Color::White());
    EXPECT_EQ(LitPixels(0, 0, kW, kH), 0);
    // The length of 12 takes in the 11 bytes of the literal and its terminating zero, so this
    // string has both invalid UTF-8 and an embedded null.
    painter_->DrawText(std::string_view("\xff\xfe bad utf8", 12), {10, 10}, 20, Color::White());
    painter_->DrawText("size", {10, 10}, -5, Color::White());
    painter_->DrawText("size", {10, 10}, 1e9f, Color::White());
    // The explicit length carries the null in the middle; built from a plain C string, the view
    // would end after the first letter.
    painter_->DrawText(std::string_view("a\0b", 3), {10, 10}, 20, Color::White());
    // Counts what all the odd draws left together, so it does not say which of them lit pixels.
    EXPECT_GT(LitPixels(0, 0, kW, kH), 0);
}

TEST_F(PainterText, BoldComesFromTheRegularFontsBoldSibling) {
    const Vec2 regular = painter_->MeasureText("Ravlune 123", 24);
    const Vec2 bold = painter_->MeasureText("Ravlune 123", 24, FontStyle::Bold);
    EXPECT_GT(bold.x, regular.x + 4);
    painter_->DrawText("Ravlune", {5, 5}, 24, Color::White());
    const int regularLit = LitPixels(0, 0, kW, kH);
    painter_->Clear(Color::Black());
    painter_->DrawText("Ravlune", {5, 5}, 24, Color::White(), TextAlign::Left, FontStyle::Bold);
    // The same string at the same size and place, so extra lit pixels come from heavier strokes.
    EXPECT_GT(LitPixels(0, 0, kW, kH), regularLit * 1.15);
}

TEST_F(PainterText, ABoldFontThatCannotBeReadFallsBackToRegular) {
    painter_->DrawText("Gems", {5, 5}, 24, Color::White(), TextAlign::Left, FontStyle::Bold);
    const auto before = painter_->GetTextCacheStats();
    painter_->SetBoldFont("/nonexistent/bold.ttf");  // drops the bold strings made with the old font
    // Exactly one entry goes, the bold string drawn above, so changing the bold font must not
    // empty the whole cache.
    EXPECT_EQ(painter_->GetTextCacheStats().entries, before.entries - 1);
    EXPECT_EQ(painter_->MeasureText("Gems", 24, FontStyle::Bold), painter_->MeasureText("Gems", 24));
    painter_->Clear(Color::Black());
    painter_->DrawText("Gems", {5, 5}, 24, Color::White(), TextAlign::Left, FontStyle::Bold);
    EXPECT_GT(LitPixels(0, 0, kW, kH), 0);
}

// Builds its own surface and renderer because the shared fixture always passes the bundled font.
TEST(PainterTextFont, AMissingFontDrawsNoTextAndSaysSoOnce) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    // Capture starts before the painter exists, so the message is caught whether it is logged on
    // construction or at first use.
    log::StartCapture();
    {
        Painter p(renderer, "/nonexistent/font.ttf");
        p.Clear(Color::Black());
        p.DrawText("x", {0, 0}, 20, Color::White());
        p.DrawText("y", {0, 0}, 20, Color::White());
        EXPECT_EQ(p.MeasureText("x", 20).x, 0);
        std::vector<std::uint8_t> px(64 * 64 * 4);
        ASSERT_TRUE(p.ReadPixels(px));
        // Reading red is enough to notice the text, as it would have been white on black.
        for (size_t i = 0; i < px.size(); i += 4) ASSERT_EQ(px[i], 0);
    }
    log::StopCapture();
    int lines = 0;
    // Two draws and one measurement all need the font, yet the message may appear once, so a game
    // drawing text in each frame does not flood the log.
    for (const auto& l : log::Captured()) lines += l.find("cannot read font") != std::string::npos;
    EXPECT_EQ(lines, 1);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace engine::testing
