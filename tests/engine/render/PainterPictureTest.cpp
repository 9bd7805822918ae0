/*
 * Exercises the painter's picture handling with real PNG files: pictures are written to a
 * temporary folder, loaded as textures, drawn stretched, tinted or turned, and checked by reading
 * pixels back. The fixture adds that folder to the base painter setup and removes it before the
 * base teardown. Other tests save the surface and load the result again, or compare five frames
 * byte by byte between a painter that was told its target surface and one that was not. The rest
 * cover short buffers, missing files, unloaded ids and textures that were rebuilt.
 */
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "PainterFixture.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

class PainterPicture : public PainterTest {
protected:
    void SetUp() override {
        PainterTest::SetUp();
        // The process id and the test name together keep folders apart when several test processes
        // run at once.
        dir_ = fs::temp_directory_path() / ("ravlune-render-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        PainterTest::TearDown();
    }

    // A 4x2 PNG: left half red, right half half-transparent green.
    std::string WriteTestPicture() {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGBA32);
        auto* px = static_cast<std::uint8_t*>(s->pixels);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                // Rows are stepped by pitch, since SDL may pad them. RGBA32 fixes the byte order
                // in memory, so p[0] is red whatever the machine's endianness.
                std::uint8_t* p = px + y * s->pitch + x * 4;
                const bool left = x < 2;
                p[0] = left ? 255 : 0, p[1] = left ? 0 : 255, p[2] = 0, p[3] = left ? 255 : 128;
            }
        const std::string path = (dir_ / "picture.png").string();
        EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
        return path;
    }

    fs::path dir_;
};

TEST_F(PainterPicture, SavePngWritesWhatWasDrawnAtTheOutputSize) {
    painter_->FillRect({0, 0, 50, 50}, Color{1, 0, 0, 1});
    painter_->FillCircle({150, 100}, 20, Color{0, 0, 1, 1});
    const std::string path = (dir_ / "shot.png").string();
    ASSERT_TRUE(painter_->SavePng(path));

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The PNG loader chooses its own pixel format, so the picture is converted before the lambda
    // below reads bytes as red, green, blue, alpha.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, kW);
    EXPECT_EQ(rgba->h, kH);
    auto pixel = [&](int x, int y) {
        const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    ExpectNear(pixel(10, 10), {255, 0, 0, 255}, 0);
    ExpectNear(pixel(150, 100), {0, 0, 255, 255}, 0);
    // Neither shape reaches this pixel, so it shows that the cleared background is saved as opaque
    // black.
    ExpectNear(pixel(100, 20), {0, 0, 0, 255}, 0);
    SDL_FreeSurface(rgba);
}

// A small picture stretched far past the edges (a sky), tinted, over translucent drawing: the
// software renderer keeps the part that shows once it is drawn the same two frames running. Each
// frame must be what SDL draws from the source, and moving it must not leave the kept picture
// behind.
TEST_F(PainterPicture, AStretchedPictureKeptBetweenFramesDrawsWhatSdlDraws) {
    const std::string path = WriteTestPicture();
    // Draws the same five frames on a fresh surface and returns the bytes of each. With false the
    // painter is never told its surface, and that run serves as the reference for the other.
    auto frames = [&](bool toldSurface) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        std::vector<std::vector<std::uint8_t>> out;
        {
            // The inner scope ends the painter's life before the renderer it uses is destroyed.
            Painter p(renderer, BundledFont());
            if (toldSurface) p.SetTargetSurface(surface);
            const TextureId id = p.LoadTexture(path);
            EXPECT_NE(id, 0u);
            for (int frame = 0; frame < 5; ++frame) {
                p.Clear(Color{0.1f, 0.2f, 0.3f, 1});
                p.FillRect({0, 0, 90, kH}, Color{1, 0.5f, 0, 0.4f});
                // Frames 0 to 2 have shift 0, frame 3 has 17 * 3 = 51 and frame 4 has 68, so the
                // picture's left edge goes from -150 to -99 and then -82.
                const float shift = frame < 3 ? 0 : 17.0f * static_cast<float>(frame);  // still, then moving
                p.DrawTexture(id, {-150 + shift, -60, 520, 300}, 0, Color{0.9f, 0.7f, 1, 0.8f});
                p.FillCircle({100, 80}, 20, Color{0, 1, 0, 0.5f});
                out.emplace_back(static_cast<size_t>(kW) * kH * 4);
                EXPECT_TRUE(p.ReadPixels(out.back()));
            }
        }
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        return out;
    };
    const auto bySdl = frames(false), byPainter = frames(true);
    ASSERT_EQ(bySdl.size(), byPainter.size());
    for (size_t f = 0; f < bySdl.size(); ++f) {
        int differing = 0, most = 0;
        for (size_t i = 0; i < bySdl[f].size(); ++i) {
            // Both bytes are promoted to int before the subtraction, so a negative difference
            // survives until abs.
            const int d = std::abs(bySdl[f][i] - byPainter[f][i]);
            differing += d != 0;
            most = std::max(most, d);
        }
        // Drawn from the source (first sight, or moved): SDL's own bytes. Kept (frames 1 and 2):
        // SDL's plain blend of the kept picture rounds unlike its tinted blend, by a level or two.
        if (f == 1 || f == 2)
            EXPECT_LE(most, 2) << "frame " << f;
        else
            EXPECT_EQ(differing, 0) << "frame " << f;
    }
    // Guards the comparison itself: if the shift had no visible effect, the moving frames would
    // prove nothing about a kept picture left behind.
    EXPECT_NE(bySdl[1], bySdl[4]) << "the picture moved";
}

TEST_F(PainterPicture, SavePngIntoAMissingFolderFails) {
    EXPECT_FALSE(painter_->SavePng((dir_ / "no" / "such" / "shot.png").string()));
}

TEST_F(PainterPicture, ReadPixelsRefusesAShortBuffer) {
    // A full read needs 200 * 160 * 4 = 128000 bytes, and this buffer holds 127999.
    std::vector<std::uint8_t> small(kW * kH * 4 - 1);
    EXPECT_FALSE(painter_->ReadPixels(small));
}

TEST_F(PainterPicture, LoadedTexturesDrawStretchedAndTinted) {
    const std::string path = WriteTestPicture();
    const TextureId id = painter_->LoadTexture(path);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(painter_->LoadTexture(path), id);  // loaded once
    EXPECT_EQ(painter_->TextureSize(id), (Vec2{4, 2}));

    // The picture is stretched twenty times, so red covers x 0 to 40 and green x 40 to 80. The
    // samples at 10 and 70 stay well away from the seam.
    painter_->DrawTexture(id, {0, 0, 80, 40});
    ExpectNear(At(10, 20), {255, 0, 0, 255}, 1);
    ExpectNear(At(70, 20), {0, 128, 0, 255}, 3);  // half-transparent green over black
    ExpectNear(At(100, 20), {0, 0, 0, 255}, 0);

    // Drawn at y 80 because the first picture ends at y 40, so the background here is still black.
    // Red at half alpha then gives about 255 * 0.5 = 128.
    painter_->DrawTexture(id, {0, 80, 80, 40}, 0, Color{1, 1, 1, 0.5f});
    ExpectNear(At(10, 100), {128, 0, 0, 255}, 3);
}

TEST_F(PainterPicture, RotationTurnsAboutTheCentre) {
    const TextureId id = painter_->LoadTexture(WriteTestPicture());
    // The centre is (100, 80), so the half turn carries the red half from x 60..100 to x 100..140,
    // and the green half the other way.
    painter_->DrawTexture(id, {60, 60, 80, 40}, 180);  // red half now on the right
    ExpectNear(At(130, 80), {255, 0, 0, 255}, 1);
    ExpectNear(At(70, 80), {0, 128, 0, 255}, 3);
}

TEST_F(PainterPicture, RecreatedTexturesKeepTheirIdsAndDrawAsBefore) {
    const TextureId id = painter_->LoadTexture(WriteTestPicture());
    painter_->DrawText("Lives", {100, 100}, 20, Color::White());
    // Cached strings are dropped and made again when next drawn, while a loaded picture must keep
    // its id and size because callers still hold that id.
    painter_->RecreateTextures();
    EXPECT_EQ(painter_->GetTextCacheStats().entries, 0u);
    EXPECT_EQ(painter_->TextureSize(id), (Vec2{4, 2}));

    painter_->Clear(Color::Black());
    painter_->DrawTexture(id, {0, 0, 80, 40});
    painter_->FillRadialGlow({150, 120}, 20, Color::White());
    painter_->DrawText("Lives", {100, 60}, 20, Color::White());
    ExpectNear(At(10, 20), {255, 0, 0, 255}, 1);
    EXPECT_GT(At(150, 120)[0], 200);
    EXPECT_GT(LitPixels(100, 60, 160, 85), 20);
}

TEST_F(PainterPicture, MissingOrUnloadedTexturesDrawNothing) {
    EXPECT_EQ(painter_->LoadTexture((dir_ / "missing.png").string()), 0u);
    const TextureId id = painter_->LoadTexture(WriteTestPicture());
    painter_->UnloadTexture(id);
    // Covers three kinds of id without a picture: one that was unloaded, the 0 a failed load
    // returns, and a number that belongs to no loaded texture.
    painter_->DrawTexture(id, {0, 0, kW, kH});
    painter_->DrawTexture(0, {0, 0, kW, kH});
    painter_->DrawTexture(999, {0, 0, kW, kH});
    EXPECT_EQ(LitPixels(0, 0, kW, kH), 0);
    EXPECT_EQ(painter_->TextureSize(id), (Vec2{0, 0}));
    // The file still exists and can be loaded again, but an old copy of the id must not start
    // naming the new picture.
    EXPECT_NE(painter_->LoadTexture(dir_ / "picture.png"), id);  // a fresh id after unloading
}

}  // namespace
}  // namespace engine::testing
