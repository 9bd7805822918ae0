#pragma once
// Photographs catalogue items with the real engine, headless: each picture boots its own engine
// with a fixed seed and a fixed number of frames, so the same content gives the same pixels.
#include <cstdint>
#include <optional>
#include <string>

#include "Picture.h"
#include "engine/core/Math.h"
#include "meta/shop/Skin.h"

namespace shopart {

struct StudioOptions {
    std::string resourceDir;  // where the templates are loaded from
    std::uint64_t seed = 1;
    int supersample = 4;  // frames are drawn this many times larger, then shrunk
};

// Shop picture sizes in pixels.
inline constexpr int kSkinSize = 256;
inline constexpr int kThemeWidth = 270, kThemeHeight = 480;

// The game's icon, drawn at these sizes in pixels (square).
inline constexpr int kIconSizes[] = {64, 128, 256};

// A skin's avatar on a dark rounded panel, transparent outside it, after a short sweep along an
// arc so that its trail shows. Nothing (and `error`) when the template does not load.
std::optional<Picture> PhotographSkin(const Skin& item, const StudioOptions& options, std::string& error);

// A theme's stage as the game frames it (a view 5.8 units wide), after its palette has settled.
std::optional<Picture> PhotographTheme(const Skin& item, const StudioOptions& options, std::string& error);

// The game's icon: a skin's avatar after the same sweep, larger in the frame, on a dark two-colour
// gradient (`top` to `bottom`) in a rounded square of `size` pixels, transparent outside it.
struct IconLook {
    engine::Color top, bottom;
};
std::optional<Picture> PhotographIcon(const Skin& item, int size, const IconLook& look,
                                      const StudioOptions& options, std::string& error);

}  // namespace shopart
