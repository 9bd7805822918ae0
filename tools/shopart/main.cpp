// shopart: the shop's pictures of every skin and theme of the catalogue, photographed with the
// engine headless and written to <resources>/<Avatar>.png (skins 256 x 256 on a rounded panel with a
// transparent outside, themes 270 x 480 as the stage shows them). The same content gives the same bytes.
// With --icons it draws the game's icon instead: the default skin on the default theme's gradient,
// as DIR/icon-<size>.png for every icon size.
//
//     shopart [--resources DIR] [--output DIR] [--only ID ...] [--supersample 4]
//     shopart --icons DIR
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PictureFile.h"
#include "Studio.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "meta/shop/CatalogueFile.h"
#include "meta/shop/ShopDefaults.h"
#include "meta/shop/ShopManager.h"

namespace {

enum class Kind { Skin, Theme };

// The default theme's first palette (resources/Themes/tm01-midnightmountains.json, colours 1 and 2):
// the gradient a new player first sees behind the avatar. Change both together.
constexpr const char* kIconTop = "#2c2472";
constexpr const char* kIconBottom = "#07081c";

int WriteIcons(const ShopManager& shop, const shopart::StudioOptions& options, const std::string& folder) {
    const Skin* skin = shop.GetSkinByID(std::string(DEFAULT_SKIN_ID));
    if (!skin) {
        std::fprintf(stderr, "shopart: the catalogue has no %s\n", std::string(DEFAULT_SKIN_ID).c_str());
        return 1;
    }
    shopart::IconLook look;
    engine::Color::FromHex(kIconTop, look.top);
    engine::Color::FromHex(kIconBottom, look.bottom);
    int failures = 0;
    for (int size : shopart::kIconSizes) {
        std::string error;
        const std::filesystem::path file =
            std::filesystem::path(folder) / ("icon-" + std::to_string(size) + ".png");
        auto picture = shopart::PhotographIcon(*skin, size, look, options, error);
        if (!picture || !shopart::WritePng(*picture, file, error)) {
            std::fprintf(stderr, "shopart: icon %d: %s\n", size, error.c_str());
            ++failures;
            continue;
        }
        std::printf("%-24s %3d x %-3d  %s\n", "icon", picture->width, picture->height, file.string().c_str());
    }
    return failures == 0 ? 0 : 1;
}

bool Wanted(const std::vector<std::string>& only, const std::string& id) {
    if (only.empty()) return true;
    for (const auto& o : only)
        if (o == id) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Ravlune shop pictures"};
    std::string resources = RAVLUNE_RESOURCE_DIR, output;
    std::vector<std::string> only;
    app.add_option("--resources", resources, "The game's resources (templates are read from here)");
    app.add_option("--output", output, "The folder the Avatar paths are under (default: the resources)");
    app.add_option("--only", only, "Photograph only these item IDs");
    int supersample = 4;
    app.add_option("--supersample", supersample, "Draw frames N times larger, then shrink (1-8)")
        ->check(CLI::Range(1, 8));
    std::string icons;
    app.add_option("--icons", icons, "Draw only the game's icon, into this folder");
    CLI11_PARSE(app, argc, argv);
    if (output.empty()) output = resources;

    engine::log::Init("", engine::log::Level::Warning);
    ShopManager shop;
    engine::Resources::SetRoot(resources);
    std::string catalogueError;
    if (!LoadShippedCatalogue(shop, &catalogueError)) {
        std::fprintf(stderr, "shopart: %s\n", catalogueError.c_str());
        return 1;
    }
    shop.Awake();
    shopart::StudioOptions options;
    options.resourceDir = resources;
    options.supersample = supersample;
    if (!icons.empty()) return WriteIcons(shop, options, icons);

    int failures = 0;
    auto photograph = [&](const Skin& item, Kind kind) {
        if (!Wanted(only, item.ID)) return;
        auto file = shopart::PictureFileFor(output, item.Avatar);
        if (!file) {
            std::fprintf(stderr,
                         "shopart: %s: refused picture name '%s' (must be a plain path under Shop/)\n",
                         item.ID.c_str(), item.Avatar.c_str());
            ++failures;
            return;
        }
        std::string error;
        auto picture = kind == Kind::Skin ? shopart::PhotographSkin(item, options, error)
                                          : shopart::PhotographTheme(item, options, error);
        if (!picture || !shopart::WritePng(*picture, *file, error)) {
            std::fprintf(stderr, "shopart: %s\n", error.c_str());
            ++failures;
            return;
        }
        std::printf("%-24s %3d x %-3d  %s\n", item.ID.c_str(), picture->width, picture->height,
                    file->string().c_str());
    };
    for (const Skin& s : shop.skins) photograph(s, Kind::Skin);
    for (const Skin& t : shop.themes) photograph(t, Kind::Theme);
    for (const auto& id : only)
        if (!shop.GetSkinByID(id)) {
            std::fprintf(stderr, "shopart: %s is not in the catalogue\n", id.c_str());
            ++failures;
        }
    return failures == 0 ? 0 : 1;
}
