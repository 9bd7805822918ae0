// The software renderer's shortcuts (skipped invisible draws, glows baked at size, trimmed disc
// pictures) must draw what the plain paths draw.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PainterFixture.h"

namespace engine::testing {
namespace {

const Color kGrey{0.3f, 0.4f, 0.5f, 1};

TEST_F(PainterTest, DrawsInColoursThatBlendToNothingLeaveThePictureUntouched) {
    const Color clear{1, 0, 0, 0}, faint{1, 1, 1, 0.001f};
    const std::vector<std::pair<std::string, std::function<void(Painter&, Color)>>> draws = {
        {"rect",
         [](Painter& p, Color c) {
             p.FillRect({0, 0, kW, kH}, c);
         }},
        {"rounded",
         [](Painter& p, Color c) {
             p.FillRoundedRect({10, 10, 100, 80}, 12, c);
         }},
        {"stroke",
         [](Painter& p, Color c) {
             p.StrokeRoundedRect({10, 10, 100, 80}, 12, 4, c);
         }},
        {"circle",
         [](Painter& p, Color c) {
             p.FillCircle({100, 80}, 60, c);
         }},
        {"ring",
         [](Painter& p, Color c) {
             p.StrokeCircle({100, 80}, 60, 5, c);
         }},
        {"line",
         [](Painter& p, Color c) {
             p.DrawLine({0, 0}, {kW, kH}, 6, c);
         }},
        {"gradient",
         [](Painter& p, Color c) {
             p.FillVerticalGradient({0, 0, kW, kH}, c, c);
         }},
        {"glow",
         [](Painter& p, Color c) {
             p.FillRadialGlow({100, 80}, 70, c);
         }},
        {"text",
         [](Painter& p, Color c) {
             p.DrawText("Score", {20, 20}, 30, c);
         }},
        {"polygon",
         [](Painter& p, Color c) {
             const Vec2 pts[] = {{10, 10}, {190, 20}, {100, 150}};
             p.FillPolygon(pts, c);
         }},
        {"faded disc",
         [](Painter& p, Color) {
             p.FillDisc({100, 80}, 10, Color::White(), 2, Color::White(), 20, Color::White(), 0);
         }},
    };
    painter_->Clear(kGrey);
    const std::vector<std::uint8_t> before = Pixels();
    for (const auto& [name, draw] : draws) {
        for (Color c : {clear, faint}) draw(*painter_, c);
        EXPECT_EQ(Pixels(), before) << name;
    }
}

TEST_F(PainterTest, LargeGlowsKeepTheirOwnColourSizeAndFalloff) {
    // Same size, different colours, side by side: each must come out in its own colour.
    painter_->FillRadialGlow({50, 80}, 40, Color{1, 0, 0, 1});
    painter_->FillRadialGlow({150, 80}, 40, Color{0, 0, 1, 0.5f});
    const Rgba red = At(50, 80), blue = At(150, 80);
    EXPECT_GT(red[0], 240);
    EXPECT_LT(red[2], 8);
    EXPECT_NEAR(blue[2], 128, 8);
    EXPECT_LT(blue[0], 8);
    // (1 - d)^2: a quarter of the way in at half the radius, nothing past the rim.
    EXPECT_NEAR(At(70, 80)[0], 64, 10);
    EXPECT_NEAR(At(50, 100)[0], 64, 10);
    EXPECT_EQ(At(50, 122)[0], 0);
    EXPECT_EQ(At(92, 80)[0], 0);

    // Many sizes push the first picture out; drawing it again still draws it right.
    for (int r = 32; r < 60; r += 2)
        painter_->FillRadialGlow({100, 80}, static_cast<float>(r), Color{0, 1, 0, 0.01f});
    painter_->Clear(Color::Black());
    painter_->FillRadialGlow({50, 80}, 40, Color{1, 0, 0, 1});
    EXPECT_GT(At(50, 80)[0], 240);
    EXPECT_NEAR(At(70, 80)[0], 64, 10);
}

TEST_F(PainterTest, GlowingDiscsStayCentredAndKeepTheirWholeGlow) {
    // A bullet's look: the glow's faint tail is where its picture is trimmed.
    const Color glow{1, 0.82f, 0.4f, 0.33f};
    painter_->FillDisc({100, 80}, 11, Color{1, 0.8f, 0.4f, 1}, 2.7f, Color::White(), 21.6f, glow);
    for (int d : {5, 12, 16, 19}) {
        const Rgba l = At(100 - d, 80), r = At(100 + d, 80), u = At(100, 80 - d), b = At(100, 80 + d);
        if (d <= 16) {
            EXPECT_GT(l[0], 0) << d;
        }
        ExpectNear(l, r, 1);
        ExpectNear(l, u, 1);
        ExpectNear(l, b, 1);
    }
    ExpectNear(At(100, 80 + 23), {0, 0, 0, 255}, 0);
    ExpectNear(At(100 + 23, 80), {0, 0, 0, 255}, 0);
}

TEST_F(PainterTest, ARectangleOverTheWholePictureTintsEveryPixelEvenly) {
    // A hit flash: larger than the picture on every side, so no soft edge shows anywhere.
    const Color flash{1, 0.18f, 0.33f, 0.22f};
    const Vec2 beyond[] = {{-40, -30}, {kW + 40, -30}, {kW + 40, kH + 30}, {-40, kH + 30}};
    painter_->Clear(kGrey);
    painter_->FillPolygon(beyond, flash);
    const Rgba centre = At(kW / 2, kH / 2);
    for (auto [x, y] :
         {std::pair{0, 0}, std::pair{kW - 1, 0}, std::pair{0, kH - 1}, std::pair{kW - 1, kH - 1}})
        ExpectNear(At(x, y), centre, 0);
    // Grey under a fifth of red: the red channel rises, green and blue fall.
    EXPECT_NEAR(centre[0], 0.3 * 255 * 0.78 + 255 * 0.22, 2);
    EXPECT_NEAR(centre[2], 0.5 * 255 * 0.78 + 0.33 * 255 * 0.22, 2);

    // One that ends inside the picture keeps its soft edge there.
    const Vec2 inside[] = {{-40, -30}, {100.5f, -30}, {100.5f, kH + 30}, {-40, kH + 30}};
    painter_->Clear(kGrey);
    painter_->FillPolygon(inside, flash);
    ExpectNear(At(10, 10), centre, 1);
    EXPECT_EQ(At(150, 10), (Rgba{77, 102, 128, 255}));
}

// Discs and baked glows blended by the painter itself into its surface must leave what SDL's own
// copy leaves, clipped the same, over a picture with translucent drawing already in it.
TEST(PainterDirectBlend, DrawsTheSameBytesAsSdlsCopy) {
    auto draw = [](bool toldSurface) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 120, 90, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        std::vector<std::uint8_t> out(120 * 90 * 4);
        {
            Painter p(renderer, BundledFont());
            if (toldSurface) p.SetTargetSurface(surface);
            p.Clear(Color{0.1f, 0.2f, 0.3f, 1});
            p.FillRect({0, 0, 60, 90}, Color{1, 0.5f, 0, 0.4f});  // queued or not, it lies underneath
            const Color gold{1, 0.82f, 0.4f, 1}, halo{1, 0.82f, 0.4f, 0.33f};
            for (int i = 0; i < 40; ++i) {
                const Vec2 at{static_cast<float>(i * 37 % 140) - 10, static_cast<float>(i * 23 % 110) - 10};
                p.FillDisc(at, 4 + static_cast<float>(i % 5), gold, 1.5f, Color::White(), 12, halo,
                           i % 7 == 0 ? 0.5f : 1);
            }
            p.FillRadialGlow({80, 40}, 45, Color{0.5f, 0.4f, 1, 0.25f});
            p.SetClip(RectF{20, 15, 50, 40});
            p.FillDisc({25, 20}, 8, gold, 2, Color::White(), 16, halo);
            p.FillRadialGlow({60, 50}, 40, Color{1, 1, 1, 0.5f});
            p.SetClip(std::nullopt);
            EXPECT_TRUE(p.ReadPixels(out));
        }
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        return out;
    };
    const auto bySdl = draw(false), byPainter = draw(true);
    ASSERT_EQ(bySdl.size(), byPainter.size());
    int differing = 0;
    for (size_t i = 0; i < bySdl.size(); ++i) differing += bySdl[i] != byPainter[i];
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace engine::testing
