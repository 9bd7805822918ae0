// Every skin and theme the shop sells is a template that loads, with the pictures it names.
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/graphics/Renderer.h"
#include "engine/testing/Harness.h"
#include "meta/shop/CatalogueFile.h"
#include "meta/shop/ShopManager.h"
#include "stage/background/BackgroundController.h"
#include "stage/background/BackgroundLayerMover.h"

namespace {
// The shipped resources and the shop's own catalogue.
struct CatalogueWorld {
    // Static because the default initializer of h calls it while the object is still being built,
    // so it may not rely on other members.
    static engine::testkit::HarnessOptions Options() {
        engine::testkit::HarnessOptions o;
        o.resourceDir = RAVLUNE_RESOURCE_DIR;
        o.audio = false;
        return o;
    }
    // Declared before the shop, so the harness is built first and torn down last. The constructor
    // body fills the shop once both exist.
    engine::testkit::Harness h{Options()};
    ShopManager shop;
    CatalogueWorld() {
        engine::Resources::SetRoot(RAVLUNE_RESOURCE_DIR);
        // An EXPECT, since gtest's fatal ASSERT macros cannot be used in a constructor. After a
        // failed load the test body still runs.
        EXPECT_TRUE(LoadShippedCatalogue(shop));
    }
};
}  // namespace

TEST(CatalogueContent, EverySkinAndThemeTemplateLoads) {
    CatalogueWorld w;
    const ShopManager& shop = w.shop;
    // These lower bounds also keep the loop below from passing on empty lists.
    EXPECT_GE(shop.skins.size(), 6u);
    EXPECT_GE(shop.themes.size(), 3u);
    for (const auto* list : {&shop.skins, &shop.themes})
        for (const auto& item : *list) {
            std::string error;
            // Not fatal, so one broken template does not hide the items after it. The message
            // pairs the item's ID with the loader's own error text.
            EXPECT_TRUE(engine::Resources::LoadTemplate(item.Template, &error)) << item.ID << ": " << error;
        }
}

// Every picture a theme names exists, and a picture theme has a picture for each of its palettes
// on every layer and really shows it after a palette change.
TEST(CatalogueContent, ThemePicturesExistAndFollowThePalette) {
    CatalogueWorld w;
    auto& h = w.h;
    const ShopManager& shop = w.shop;
    // Counts the themes that reach the Art branch, so the test cannot pass with that branch
    // skipped.
    int pictureThemes = 0;
    for (const auto& item : shop.themes) {
        engine::Prefab prefab = engine::Resources::LoadTemplate(item.Template);
        // Fatal checks here and below, because the prefab, the theme and its controller are used
        // right after.
        ASSERT_TRUE(prefab) << item.ID;
        engine::GameObject* theme = engine::World::Instantiate(prefab);
        ASSERT_NE(theme, nullptr);
        auto* bg = theme->GetComponent<BackgroundController>();
        ASSERT_NE(bg, nullptr) << item.ID;
        for (auto* sprite : theme->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
            // A renderer without a picture name is accepted, and a name that is given must resolve
            // to a png.
            if (!sprite->sprite.empty()) {
                EXPECT_FALSE(engine::Resources::Resolve(sprite->sprite, {".png"}).empty())
                    << item.ID << ": " << sprite->sprite;
            }
        }
        // Collected once and used twice: for the file check here, and again after the palette
        // change in the Art branch.
        auto movers = theme->GetComponentsInChildren<BackgroundLayerMover>(true);
        for (auto* mover : movers)
            for (const auto& picture : mover->Appearance)
                EXPECT_FALSE(engine::Resources::Resolve(picture, {".png"}).empty())
                    << item.ID << ": " << picture;
        if (bg->backgroundType == BackgroundType::Art) {
            ++pictureThemes;
            EXPECT_GE(theme->GetComponentsInChildren<engine::SpriteRenderer>(true).size(), 2u) << item.ID;
            h.Step(70);  // the opening change to palette 0 ends
            // With four palettes this is index 3, the entry that back() returns in the comparisons
            // below.
            const int last = static_cast<int>(bg->ColorPalette.size()) - 1;
            bg->ChangePalette(last);
            h.Step(70);
            for (auto* mover : movers) {
                // Equal sizes make the last picture belong to the last palette. The check comes
                // before back() is read on the list.
                ASSERT_EQ(mover->Appearance.size(), bg->ColorPalette.size()) << item.ID;
                auto* main = mover->gameObject()->GetComponent<engine::SpriteRenderer>();
                ASSERT_NE(main, nullptr);
                EXPECT_EQ(main->sprite, mover->Appearance.back()) << item.ID;
                EXPECT_EQ(main->color, engine::Color::White());
            }
            auto* sky = theme->GetComponent<engine::SpriteRenderer>();
            ASSERT_NE(sky, nullptr);
            const auto target = bg->ColorPalette.back().color2;
            // Compared with a small tolerance instead of exactly, as the sky's colour is a blended
            // float value.
            EXPECT_NEAR(sky->color.r, target.r, 0.02f);
            EXPECT_NEAR(sky->color.b, target.b, 0.02f);
        }
        // Removed before the next pass instantiates its theme, so the themes do not pile up in the
        // world.
        engine::World::DestroyImmediate(theme);
    }
    EXPECT_GE(pictureThemes, 1) << "the shop sells a picture theme";
}
