// Every skin and theme of the shop catalogue has its picture: the Avatar name resolves to a PNG in
// the resources, which decodes to the shop's picture size and shows something (not one flat colour).
// tools/shopart makes them; after changing a skin or theme, run it again.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Resources.h"
#include "meta/shop/CatalogueFile.h"
#include "meta/shop/ShopManager.h"

namespace {

struct Size {
    int width, height;
};
// The sizes the shop lays its items out for.
constexpr Size kSkinPicture{256, 256};
constexpr Size kThemePicture{270, 480};

void ExpectPicture(const Skin& item, Size size) {
    SCOPED_TRACE(item.ID);
    const std::string file = engine::Resources::Resolve(item.Avatar, {".png"});
    ASSERT_FALSE(file.empty()) << "no picture for " << item.Avatar;
    ASSERT_TRUE(file.ends_with(".png")) << file;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr) << file << ": " << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr) << SDL_GetError();
    EXPECT_EQ(rgba->w, size.width);
    EXPECT_EQ(rgba->h, size.height);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint32_t*>(
            static_cast<const void*>(static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch));
        colours.insert(row, row + rgba->w);
    }
    SDL_FreeSurface(rgba);
    // A flat or nearly blank picture has a handful of colours; a drawn one has hundreds.
    EXPECT_GT(colours.size(), 64u) << file << " looks blank";
}

TEST(ShopPictures, EveryCatalogueItemHasItsPicture) {
    engine::Resources::SetRoot(RAVLUNE_RESOURCE_DIR);
    ShopManager shop;
    ASSERT_TRUE(LoadShippedCatalogue(shop));
    ASSERT_FALSE(shop.skins.empty());
    ASSERT_FALSE(shop.themes.empty());
    for (const Skin& s : shop.skins) ExpectPicture(s, kSkinPicture);
    for (const Skin& t : shop.themes) ExpectPicture(t, kThemePicture);
}

}  // namespace
