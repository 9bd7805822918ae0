/*
 * Shrinks, cuts and saves RGBA pictures. Shrink builds a new picture, while MakeOpaque and
 * CutPanel change theirs in place. MakeOpaque has to run before CutPanel, since afterwards it
 * would make the cut-away corners solid again. Failure travels as an invalid picture: Shrink
 * returns one, CutPanel leaves it alone and WritePng refuses it with an error.
 */
#include "Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace shopart {

Picture Shrink(const Picture& source, int factor) {
    Picture out;
    if (!source.Valid() || factor < 1) return out;
    out.width = source.width / factor;
    out.height = source.height / factor;
    // A factor larger than a side divides to 0, such as 3 / 4, and gives an invalid picture.
    if (out.width <= 0 || out.height <= 0) return Picture{};
    out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    const std::uint64_t samples = static_cast<std::uint64_t>(factor) * factor;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            std::uint64_t r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < factor; ++sy) {
                const std::uint8_t* row =
                    &source.rgba[(static_cast<std::size_t>(y * factor + sy) * source.width + x * factor) * 4];
                for (int sx = 0; sx < factor; ++sx, row += 4) {
                    // Colour is summed times alpha and later divided by the alpha sum. With factor
                    // 2, two opaque red pixels and two transparent black ones give red 255 at
                    // alpha 128, not a darker red.
                    r += static_cast<std::uint64_t>(row[0]) * row[3];
                    g += static_cast<std::uint64_t>(row[1]) * row[3];
                    b += static_cast<std::uint64_t>(row[2]) * row[3];
                    a += row[3];
                }
            }
            std::uint8_t* p = &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4];
            // Rounded integer division keeps the result exact and the same on every machine.
            if (a > 0) {
                p[0] = static_cast<std::uint8_t>((r + a / 2) / a);
                p[1] = static_cast<std::uint8_t>((g + a / 2) / a);
                p[2] = static_cast<std::uint8_t>((b + a / 2) / a);
            }
            p[3] = static_cast<std::uint8_t>((a + samples / 2) / samples);
        }
    }
    return out;
}

void MakeOpaque(Picture& picture) {
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
}

namespace {

// Signed distance from a point to a rounded rectangle centred on `centre` (negative inside).
float RoundedRectDistance(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
    // qx and qy measure from the inner box left after taking the radius off each side. Both are
    // positive only near a corner, where the distance is round. For half sizes 100 and 50 with
    // radius 10, the centre gives -40 - 10 = -50, the depth to the nearest edge.
    const float qx = std::fabs(x - cx) - (halfW - radius), qy = std::fabs(y - cy) - (halfH - radius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

}  // namespace

void CutPanel(Picture& picture, const PanelCut& cut) {
    if (!picture.Valid()) return;
    constexpr int kGrid = 8;  // samples per pixel side: 65 levels of edge coverage
    const float cx = picture.width * 0.5f, cy = picture.height * 0.5f;
    // A margin beyond half the picture stops at 0, which also keeps the upper bound of the clamp
    // below from falling under its lower one.
    const float halfW = std::max(0.0f, cx - cut.margin), halfH = std::max(0.0f, cy - cut.margin);
    const float radius = std::clamp(cut.radius, 0.0f, std::min(halfW, halfH));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            int inside = 0, rim = 0;
            for (int j = 0; j < kGrid; ++j)
                for (int i = 0; i < kGrid; ++i) {
                    const float d = RoundedRectDistance(x + (i + 0.5f) / kGrid, y + (j + 0.5f) / kGrid, cx,
                                                        cy, halfW, halfH, radius);
                    if (d <= 0) {
                        ++inside;
                        // Rim samples are a subset of the inside ones, so rim / inside never
                        // exceeds 1 and k stays within 0 to 255.
                        if (d > -cut.rimWidth) ++rim;
                    }
                }
            std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
            if (rim > 0 && inside > 0) {
                // The rim's share of what is inside this pixel, times the rim's own opacity.
                const int k = cut.rim[3] * rim / inside;
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>((p[c] * (255 - k) + cut.rim[c] * k + 127) / 255);
            }
            // Scales the alpha already there: 255 with 32 of 64 samples inside becomes 128, and a
            // pixel wholly outside becomes 0.
            p[3] = static_cast<std::uint8_t>((p[3] * inside + kGrid * kGrid / 2) / (kGrid * kGrid));
        }
    }
}

bool WritePng(const Picture& picture, const std::filesystem::path& path, std::string& error) {
    if (!picture.Valid()) {
        error = "no picture to write";
        return false;
    }
    std::error_code ec;
    // A bare file name has no parent to create, and a folder that already exists is not an error.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot create " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    // SDL only reads the pixels; the surface does not own them.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture.rgba.data()), picture.width,
                                           picture.height, 32, picture.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = std::string("cannot wrap the pixels: ") + SDL_GetError();
        return false;
    }
    // Staying in the same folder keeps the rename within one file system.
    const std::filesystem::path temporary = path.string() + ".part";
    const bool saved = IMG_SavePNG(surface, temporary.string().c_str()) == 0;
    // Freed before the result is checked, so both outcomes release the surface.
    SDL_FreeSurface(surface);
    if (!saved) {
        error = "cannot write " + temporary.string() + ": " + IMG_GetError();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // The message is built before the clean-up, because remove reuses ec and would overwrite
        // the reason.
        error = "cannot rename " + temporary.string() + " to " + path.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace shopart
