// Photographs of real catalogue items: the same item gives the same pixels, skins sit on a panel
// with a transparent outside, themes fill the picture.
#include <gtest/gtest.h>

#include <set>

#include "Studio.h"
#include "engine/core/Resources.h"
#include "meta/shop/CatalogueFile.h"
#include "meta/shop/ShopDefaults.h"
#include "meta/shop/ShopManager.h"

namespace {

shopart::StudioOptions Options() {
    shopart::StudioOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.supersample = 1;  // the same scene, drawn small: fast under the sanitizers
    return o;
}

// The resource root is set before the catalogue is loaded, and the lookup comes after Awake. The
// item is returned by value because the shop ends with this function. An unknown id gives a
// default Skin, which the skin and theme tests catch by checking Template first.
Skin Item(const std::string& id) {
    ShopManager shop;
    engine::Resources::SetRoot(RAVLUNE_RESOURCE_DIR);
    EXPECT_TRUE(LoadShippedCatalogue(shop));
    shop.Awake();
    const Skin* item = shop.GetSkinByID(id);
    return item ? *item : Skin{};
}

// Points into the picture's own buffer, so it is valid only while that picture lives and its
// buffer is not resized. The coordinates are not checked.
const std::uint8_t* At(const shopart::Picture& p, int x, int y) {
    return &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
}

// Packs each pixel's four bytes into one 32-bit key. Alpha is widened to unsigned before its
// shift, since a byte promotes to int and 255 << 24 does not fit in a signed one.
std::size_t DistinctColours(const shopart::Picture& p) {
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i < p.rgba.size(); i += 4)
        seen.insert(p.rgba[i] | p.rgba[i + 1] << 8 | p.rgba[i + 2] << 16 |
                    static_cast<std::uint32_t>(p.rgba[i + 3]) << 24);
    return seen.size();
}

TEST(Studio, SkinIsTheAvatarOnARoundedPanelAndRepeatsExactly) {
    const Skin item = Item(std::string(DEFAULT_SKIN_ID));
    ASSERT_FALSE(item.Template.empty());
    std::string error;
    auto first = shopart::PhotographSkin(item, Options(), error);
    ASSERT_TRUE(first) << error;
    auto second = shopart::PhotographSkin(item, Options(), error);
    ASSERT_TRUE(second) << error;
    // Compared byte for byte with no tolerance, so any time, randomness or leftover state that
    // reached the drawing would show up here.
    EXPECT_EQ(first->rgba, second->rgba);

    const auto& p = *first;
    ASSERT_EQ(p.width, shopart::kSkinSize);
    ASSERT_EQ(p.height, shopart::kSkinSize);
    const int n = p.width - 1;
    // Outside the rounded corners nothing is drawn; the panel's middle is opaque.
    for (auto [x, y] : {std::pair{0, 0}, {n, 0}, {0, n}, {n, n}})
        EXPECT_EQ(At(p, x, y)[3], 0) << x << "," << y;
    EXPECT_EQ(At(p, p.width / 2, p.height / 2)[3], 255);
    EXPECT_EQ(At(p, p.width / 2, 8)[3], 255);  // the panel reaches close to the edges between the corners
    EXPECT_EQ(At(p, 8, p.height / 2)[3], 255);
    // The shining dot is white near the middle; the panel is dark.
    int brightest = 0;
    // Only the middle third is searched, and green stands in for brightness, so the panel's edges
    // cannot supply the bright pixel.
    for (int y = p.height / 3; y < p.height * 2 / 3; ++y)
        for (int x = p.width / 3; x < p.width * 2 / 3; ++x)
            brightest = std::max<int>(brightest, At(p, x, y)[1]);
    EXPECT_GT(brightest, 240);
    EXPECT_LT(At(p, 12, p.height / 2)[1], 80);
}

TEST(Studio, ThemeFillsThePortraitPictureAndRepeatsExactly) {
    const Skin item = Item(std::string(DEFAULT_THEME_ID));
    ASSERT_FALSE(item.Template.empty());
    std::string error;
    auto first = shopart::PhotographTheme(item, Options(), error);
    ASSERT_TRUE(first) << error;
    auto second = shopart::PhotographTheme(item, Options(), error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(first->rgba, second->rgba);
    ASSERT_EQ(first->width, shopart::kThemeWidth);
    ASSERT_EQ(first->height, shopart::kThemeHeight);
    // Starts at 3 and steps by 4 to visit the alpha bytes alone; i / 4 is then the pixel's index.
    // ASSERT stops at the first hole instead of reporting thousands.
    for (std::size_t i = 3; i < first->rgba.size(); i += 4)
        ASSERT_EQ(first->rgba[i], 255) << "pixel " << i / 4;
    // An opaque but flat fill would pass the alpha check, so the picture must also show a real
    // variety of colours.
    EXPECT_GT(DistinctColours(*first), 50u);
}

TEST(Studio, IconIsTheDotOnTheStageGradientAtEverySize) {
    const Skin item = Item(std::string(DEFAULT_SKIN_ID));
    shopart::IconLook look;
    // As bytes, blue is about 115 at the top and 28 here, a fall of some 87 over the full height.
    // That leaves ample room for the margin of 20 asked between two points set in from the edges.
    look.top = {0.17f, 0.14f, 0.45f, 1};
    look.bottom = {0.03f, 0.03f, 0.11f, 1};
    for (int size : shopart::kIconSizes) {
        // Adds the size to the message of any failure in this pass of the loop.
        SCOPED_TRACE(size);
        std::string error;
        auto icon = shopart::PhotographIcon(item, size, look, Options(), error);
        ASSERT_TRUE(icon) << error;
        const auto& p = *icon;
        ASSERT_EQ(p.width, size);
        ASSERT_EQ(p.height, size);
        // For a size of 64 these are 63, 32 and 8, so the gradient check compares rows 8 and 55 of
        // column 8, beside the dot and clear of the top and bottom edges.
        const int n = size - 1, mid = size / 2, inset = size / 8;
        for (auto [x, y] : {std::pair{0, 0}, {n, 0}, {0, n}, {n, n}})
            EXPECT_EQ(At(p, x, y)[3], 0) << x << "," << y;
        EXPECT_EQ(At(p, mid, mid)[3], 255);
        // The gradient runs from the lighter top colour down to the darker one.
        EXPECT_GT(At(p, inset, inset)[2], At(p, inset, n - inset)[2] + 20);
        int brightest = 0;
        for (int y = size / 4; y < size * 3 / 4; ++y)
            for (int x = size / 4; x < size * 3 / 4; ++x)
                brightest = std::max<int>(brightest, At(p, x, y)[1]);
        EXPECT_GT(brightest, 240);
    }
}

TEST(Studio, AMissingTemplateIsAnErrorNamingTheItem) {
    Skin item{"sk99-missing",       "Missing",           "Shop/Skins/sk99-missing", 0,
              SongStates::Unlocked, "Skins/sk99-missing"};
    std::string error;
    EXPECT_FALSE(shopart::PhotographSkin(item, Options(), error));
    EXPECT_NE(error.find("sk99-missing"), std::string::npos) << error;
    // Emptied so that text left by the skin's failure cannot satisfy the search below.
    error.clear();
    // Only Template changes and the id stays sk99-missing, so finding tm99-missing in the error
    // shows that the message carries the template's name.
    item.Template = "Themes/tm99-missing";
    EXPECT_FALSE(shopart::PhotographTheme(item, Options(), error));
    EXPECT_NE(error.find("tm99-missing"), std::string::npos) << error;
}

}  // namespace
