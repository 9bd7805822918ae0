#pragma once
// A picture in memory (RGBA8, straight alpha, rows top to bottom), shrunk from a supersampled
// frame and written as PNG.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace shopart {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4

    bool Valid() const {
        return width > 0 && height > 0 && rgba.size() == static_cast<std::size_t>(width) * height * 4;
    }
};

// Averages each factor x factor block into one pixel, weighting colour by alpha so that edges
// against a transparent outside keep their colour instead of darkening. Sizes that do not divide
// by the factor drop the last partial row and column. An invalid picture or factor < 1 gives an
// invalid picture.
Picture Shrink(const Picture& source, int factor);

// Every pixel fully opaque. The software renderer's blending loses a little alpha on opaque
// ground (253 instead of 255); a picture of an opaque stage must not be see-through.
void MakeOpaque(Picture& picture);

// A rounded panel cut out of the picture: inset `margin` pixels from each side with corners of
// `radius` pixels, its edge anti-aliased and a `rimWidth`-pixel rim of `rim` (straight RGBA)
// painted just inside the edge. Outside, the picture becomes transparent.
struct PanelCut {
    float margin = 4;
    float radius = 40;
    float rimWidth = 1.5f;
    std::uint8_t rim[4] = {255, 255, 255, 40};
};
void CutPanel(Picture& picture, const PanelCut& cut);

// Writes the picture as PNG, first to a temporary file beside `path`, then renamed over it, so an
// interrupted run never leaves half a picture. Creates the folder. False with `error` on failure.
bool WritePng(const Picture& picture, const std::filesystem::path& path, std::string& error);

}  // namespace shopart
