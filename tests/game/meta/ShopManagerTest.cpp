// Catalogue look-ups by ID and list, and the marking of owned items.
#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>

#include <set>

#include "meta/shop/ShopDefaults.h"
#include "meta/shop/ShopManager.h"
#include "meta/shop/StarterCatalogue.h"

namespace {

Skin Item(std::string id, SongStates status) {
    Skin s;
    s.ID = std::move(id);
    s.Status = status;
    return s;
}

struct ShopManagerTest : ::testing::Test {
    ShopManager shop{
        std::make_shared<spdlog::logger>("shop", std::make_shared<spdlog::sinks::null_sink_mt>())};

    ShopManagerTest() {
        shop.skins = {Item("A", SongStates::LockedByGems), Item("B", SongStates::LockedByAds)};
        shop.themes = {Item("T", SongStates::LockedByGems)};
        shop.Awake();
    }
};

}  // namespace

TEST_F(ShopManagerTest, ListsTheIDsOfEachKindInCatalogueOrder) {
    EXPECT_EQ(shop.GetAllIDs(IDTypes::Skin), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(shop.GetAllIDs(IDTypes::Theme), (std::vector<std::string>{"T"}));
    EXPECT_TRUE(shop.GetAllIDs(static_cast<IDTypes>(7)).empty());
}

TEST_F(ShopManagerTest, LooksUpEitherKindByID) {
    EXPECT_EQ(shop.GetSkinByID("T"), &shop.themes[0]);
    EXPECT_EQ(shop.GetThemeByID("B"), &shop.skins[1]);
    EXPECT_EQ(shop.GetSkinByID("missing"), nullptr);
    EXPECT_EQ(shop.GetThemeByID(""), nullptr);
}

TEST_F(ShopManagerTest, IndexesCountWithinTheirOwnList) {
    struct Case {
        const char* id;
        int skin, theme;
    };
    for (Case c : {Case{"A", 0, -1}, Case{"B", 1, -1}, Case{"T", -1, 0}, Case{"missing", -1, -1}}) {
        EXPECT_EQ(shop.GetSkinIndex(c.id), c.skin) << c.id;
        EXPECT_EQ(shop.GetThemeIndex(c.id), c.theme) << c.id;
    }
}

TEST_F(ShopManagerTest, OwnedItemsBecomeUnlockedAndUnknownOnesAreSkipped) {
    shop.MarkOwnedItems({"gone", "T"});
    EXPECT_EQ(shop.GetSkinByID("T")->Status, SongStates::Unlocked);
    EXPECT_EQ(shop.GetSkinByID("A")->Status, SongStates::LockedByGems);
    EXPECT_EQ(shop.GetSkinByID("B")->Status, SongStates::LockedByAds);
}

TEST(ShopManagerCatalogue, ARepeatedIDKeepsItsFirstItem) {
    ShopManager shop(
        std::make_shared<spdlog::logger>("shop", std::make_shared<spdlog::sinks::null_sink_mt>()));
    shop.skins = {Item("A", SongStates::LockedByGems)};
    shop.themes = {Item("A", SongStates::LockedByAds)};
    shop.Awake();
    EXPECT_EQ(shop.GetThemeByID("A"), &shop.skins[0]);
}

TEST(ShopManagerCatalogue, TheStarterCatalogueHoldsTheDefaultsAndEveryStatus) {
    ShopManager shop;
    LoadStarterCatalogue(shop);
    shop.Awake();
    EXPECT_EQ(shop.GetSkinIndex(std::string(DEFAULT_SKIN_ID)), 0);
    EXPECT_EQ(shop.GetThemeIndex(std::string(DEFAULT_THEME_ID)), 0);
    std::set<SongStates> statuses;
    std::set<std::string> ids;
    for (const auto* list : {&shop.skins, &shop.themes})
        for (const Skin& s : *list) {
            statuses.insert(s.Status);
            ids.insert(s.ID);
        }
    EXPECT_EQ(statuses, (std::set<SongStates>{SongStates::LockedByAds, SongStates::LockedByGems,
                                              SongStates::Unlocked, SongStates::Hidden}));
    EXPECT_EQ(ids.size(), shop.skins.size() + shop.themes.size());
}
