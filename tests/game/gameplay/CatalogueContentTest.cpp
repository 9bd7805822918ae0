// Every skin and theme the shop sells is a template that loads.
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/testing/Harness.h"
#include "meta/shop/ShopManager.h"
#include "meta/shop/StarterCatalogue.h"

TEST(CatalogueContent, EverySkinAndThemeTemplateLoads) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.audio = false;
    engine::testkit::Harness h(o);
    ShopManager shop;
    LoadStarterCatalogue(shop);
    EXPECT_GE(shop.skins.size(), 6u);
    EXPECT_GE(shop.themes.size(), 3u);
    for (const auto* list : {&shop.skins, &shop.themes})
        for (const auto& item : *list) {
            std::string error;
            EXPECT_TRUE(engine::Resources::LoadTemplate(item.Template, &error)) << item.ID << ": " << error;
        }
}
