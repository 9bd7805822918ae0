// Shrinking a supersampled frame and writing it as PNG.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Picture.h"

namespace {

using shopart::Picture;

// `rgba` must hold exactly four values, because the pixel helpers below step through the buffer
// four bytes at a time.
Picture Filled(int w, int h, std::initializer_list<std::uint8_t> rgba) {
    Picture p{w, h, {}};
    for (int i = 0; i < w * h; ++i) p.rgba.insert(p.rgba.end(), rgba);
    return p;
}

// Rows are stored top to bottom without padding: in a picture 4 wide, pixel (2, 1) starts at byte
// (1 * 4 + 2) * 4 = 24. Nothing checks the range, so x and y must lie inside the picture.
void Set(Picture& p, int x, int y, std::initializer_list<std::uint8_t> rgba) {
    std::copy(rgba.begin(), rgba.end(), p.rgba.begin() + (static_cast<std::size_t>(y) * p.width + x) * 4);
}

// Returns the four channels as a vector so that a failed comparison prints them all.
std::vector<std::uint8_t> PixelAt(const Picture& p, int x, int y) {
    auto it = p.rgba.begin() + (static_cast<std::size_t>(y) * p.width + x) * 4;
    return {it, it + 4};
}

TEST(Shrink, AveragesBlocksWeightingColourByCoverage) {
    // One opaque red sample among three transparent black ones: the pixel stays pure red and a
    // quarter covered, not a dark red; a block of two colours averages them.
    Picture p = Filled(4, 2, {0, 0, 0, 0});
    Set(p, 0, 0, {255, 0, 0, 255});
    Set(p, 2, 0, {0, 0, 255, 255});
    Set(p, 3, 0, {255, 255, 255, 255});
    Set(p, 2, 1, {0, 0, 255, 255});
    Set(p, 3, 1, {255, 255, 255, 255});
    Picture s = shopart::Shrink(p, 2);
    ASSERT_TRUE(s.Valid());
    EXPECT_EQ(s.width, 2);
    EXPECT_EQ(s.height, 1);
    // Alpha is the plain mean, 255 / 4 = 63.75, rounded to 64. Red is weighted by alpha, so the
    // three transparent samples add nothing and it stays 255.
    EXPECT_EQ(PixelAt(s, 0, 0), (std::vector<std::uint8_t>{255, 0, 0, 64}));
    // Two blue and two white samples, all opaque: red and green are 510 / 4 = 127.5, rounded up to
    // 128, and blue stays 255.
    EXPECT_EQ(PixelAt(s, 1, 0), (std::vector<std::uint8_t>{128, 128, 255, 255}));
}

TEST(Shrink, DropsPartialBlocksAndRefusesBadInput) {
    // With blocks of 2, a 5 x 3 picture holds 2 x 1 whole blocks; the fifth column and the third
    // row are dropped.
    Picture p = Filled(5, 3, {10, 20, 30, 255});
    Picture s = shopart::Shrink(p, 2);
    EXPECT_EQ(s.width, 2);
    EXPECT_EQ(s.height, 1);
    EXPECT_EQ(PixelAt(s, 1, 0), (std::vector<std::uint8_t>{10, 20, 30, 255}));
    EXPECT_FALSE(shopart::Shrink(p, 0).Valid());
    EXPECT_FALSE(shopart::Shrink(p, 4).Valid());  // smaller than one block
    // A 2 x 2 picture needs 16 bytes and this one has 3, so the buffer does not match its stated
    // size.
    EXPECT_FALSE(shopart::Shrink(Picture{2, 2, {1, 2, 3}}, 1).Valid());
}

TEST(CutPanel, RoundedCornersBecomeTransparentTheInsideStaysAndTheRimIsPainted) {
    Picture p = Filled(100, 60, {20, 10, 50, 255});
    shopart::PanelCut cut;
    cut.margin = 4;
    cut.radius = 16;
    cut.rimWidth = 2;
    cut.rim[0] = cut.rim[1] = cut.rim[2] = 255;
    cut.rim[3] = 255;
    shopart::CutPanel(p, cut);
    EXPECT_EQ(PixelAt(p, 0, 0)[3], 0);  // outside the corner's arc
    // The panel starts at 4 and its corner arc is centred on (20, 20). This pixel's centre, (6.5,
    // 6.5), is about 19.1 away, beyond the radius of 16, although it lies within the margin's
    // rectangle.
    EXPECT_EQ(PixelAt(p, 6, 6)[3], 0);
    EXPECT_EQ(PixelAt(p, 2, 30)[3], 0);                                             // in the margin
    EXPECT_EQ(PixelAt(p, 50, 30), (std::vector<std::uint8_t>{20, 10, 50, 255}));    // untouched inside
    EXPECT_EQ(PixelAt(p, 50, 4), (std::vector<std::uint8_t>{255, 255, 255, 255}));  // the rim row
    EXPECT_EQ(PixelAt(p, 50, 3)[3], 0);
    // Where the arc crosses a pixel, it is partly covered.
    bool partial = false;
    // Row 8 has its centre 11.5 above the arc's centre, so the arc meets it at 20 - sqrt(256 -
    // 132.25), about x = 8.9, which is inside pixel 8.
    for (int x = 4; x < 20; ++x) {
        const auto a = PixelAt(p, x, 8)[3];
        partial = partial || (a > 0 && a < 255);
    }
    EXPECT_TRUE(partial);
    // Symmetric: the picture reads the same mirrored.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(PixelAt(p, x, y), PixelAt(p, 99 - x, 59 - y)) << x << "," << y;
}

TEST(MakeOpaque, SetsEveryAlphaToFull) {
    Picture p = Filled(2, 2, {9, 8, 7, 253});
    // The colour under a zero alpha must survive too, so this pixel has values of its own to
    // check.
    Set(p, 1, 1, {1, 2, 3, 0});
    shopart::MakeOpaque(p);
    EXPECT_EQ(PixelAt(p, 0, 0), (std::vector<std::uint8_t>{9, 8, 7, 255}));
    EXPECT_EQ(PixelAt(p, 1, 1), (std::vector<std::uint8_t>{1, 2, 3, 255}));
}

TEST(WritePng, WritesThePixelsExactlyAndLeavesNoTemporaryFile) {
    std::string dir = (std::filesystem::temp_directory_path() / "ravlune-shopart-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why `dir` is a mutable string, and creates a
    // fresh folder for each run.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    Picture p = Filled(3, 2, {0, 0, 0, 0});
    Set(p, 1, 0, {200, 100, 50, 255});
    Set(p, 2, 1, {20, 40, 60, 128});
    // Neither Shop nor Skins exists in the fresh folder, so the write succeeds only if WritePng
    // creates the parent folders.
    const std::filesystem::path file = std::filesystem::path(dir) / "Shop" / "Skins" / "x.png";
    std::string error;
    ASSERT_TRUE(shopart::WritePng(p, file, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));

    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loaded surface may have another pixel format. RGBA32 is the byte order R, G, B, A on
    // either endianness, the same as in Picture.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(rgba->w, 3);
    ASSERT_EQ(rgba->h, 2);
    for (int y = 0; y < 2; ++y) {
        // Rows are found by pitch because SDL may pad them; only the 12 bytes of the three pixels
        // are compared.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        EXPECT_TRUE(std::equal(row, row + 12, p.rgba.begin() + y * 12)) << "row " << y;
    }
    SDL_FreeSurface(rgba);

    EXPECT_FALSE(shopart::WritePng(Picture{}, file, error));
    std::filesystem::remove_all(dir);
}

}  // namespace
