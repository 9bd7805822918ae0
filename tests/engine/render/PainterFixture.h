/*
 * Gives a test its own 200 by 160 RGBA surface, a software renderer that draws into it and a
 * Painter on that renderer, cleared to black before the body runs. A test draws through the
 * painter, then calls At or LitPixels, which read the whole surface back through Pixels and index
 * it as packed rows of four bytes. All reads share one buffer, so a later read overwrites what an
 * earlier reference showed.
 */
#pragma once
// A painter on a small software-rendered memory surface, with helpers to read pixels back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Painter.h"

namespace engine::testing {

using Rgba = std::array<int, 4>;

inline std::string BundledFont() { return RAVLUNE_RESOURCE_DIR "/fonts/DejaVuSans.ttf"; }

class PainterTest : public ::testing::Test {
protected:
    static constexpr int kW = 200, kH = 160;

    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
        painter_ = std::make_unique<Painter>(renderer_, BundledFont());
        painter_->SetTargetSurface(surface_);  // as the headless back end does
        painter_->Clear(Color::Black());
    }
    void TearDown() override {
        // Teardown runs in reverse order of setup, because the painter was built on the renderer
        // and the renderer draws into the surface. gtest calls TearDown even after a fatal failure
        // in SetUp, hence the null checks.
        painter_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    // Reads everything drawn so far (flushing SDL's command queue).
    const std::vector<std::uint8_t>& Pixels() {
        // Zeroing first means a failed read yields zeros, not the pixels of the previous call.
        pixels_.assign(static_cast<size_t>(kW) * kH * 4, 0);
        EXPECT_TRUE(painter_->ReadPixels(pixels_));
        return pixels_;
    }
    Rgba At(int x, int y) {
        const auto& p = Pixels();
        const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
        return {p[i], p[i + 1], p[i + 2], p[i + 3]};
    }
    // Pixels differing from black inside [x0,x1) x [y0,y1).
    int LitPixels(int x0, int y0, int x1, int y1) {
        const auto& p = Pixels();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
                if (p[i] || p[i + 1] || p[i + 2]) ++n;
            }
        return n;
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Painter> painter_;
    std::vector<std::uint8_t> pixels_;
};

inline void ExpectNear(const Rgba& got, const Rgba& want, int tolerance = 2) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "channel " << i;
}

}  // namespace engine::testing
