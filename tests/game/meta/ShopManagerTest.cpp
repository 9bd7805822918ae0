// Catalogue look-ups by ID and list, and the marking of owned items.
#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>

#include <set>
#include <span>

#include "engine/core/Resources.h"
#include "meta/shop/CatalogueFile.h"
#include "meta/shop/ShopDefaults.h"
#include "meta/shop/ShopManager.h"

namespace {

// Only the ID and status are set, so the other members keep the values a new Skin has. It builds
// skins and themes alike, because both lists hold Skin objects.
Skin Item(std::string id, SongStates status) {
    Skin s;
    s.ID = std::move(id);
    s.Status = status;
    return s;
}

// Starts each test with two skins and one theme, whose IDs and statuses the tests below rely on.
// The null sink drops whatever the manager logs, so look-ups of unknown IDs leave no noise in the
// test output.
struct ShopManagerTest : ::testing::Test {
    ShopManager shop{
        std::make_shared<spdlog::logger>("shop", std::make_shared<spdlog::sinks::null_sink_mt>())};

    ShopManagerTest() {
        shop.skins = {Item("A", SongStates::LockedByGems), Item("B", SongStates::LockedByAds)};
        shop.themes = {Item("T", SongStates::LockedByGems)};
        // The lists are filled before Awake, and the look-ups come after it. Keep this order when
        // adding items to the fixture.
        shop.Awake();
    }
};

}  // namespace

TEST_F(ShopManagerTest, ListsTheIDsOfEachKindInCatalogueOrder) {
    EXPECT_EQ(shop.GetAllIDs(IDTypes::Skin), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(shop.GetAllIDs(IDTypes::Theme), (std::vector<std::string>{"T"}));
    // A kind that is neither Skin nor Theme gives an empty list instead of falling back to one of
    // the two.
    EXPECT_TRUE(shop.GetAllIDs(static_cast<IDTypes>(7)).empty());
}

TEST_F(ShopManagerTest, LooksUpEitherKindByID) {
    // The two getters search both kinds: the theme T is found through the skin getter and the skin
    // B through the theme getter. Comparing addresses shows that the result points at the element
    // inside the list, not at a copy, so growing a list afterwards could leave such a pointer
    // dangling.
    EXPECT_EQ(shop.GetSkinByID("T"), &shop.themes[0]);
    EXPECT_EQ(shop.GetThemeByID("B"), &shop.skins[1]);
    EXPECT_EQ(shop.GetSkinByID("missing"), nullptr);
    EXPECT_EQ(shop.GetThemeByID(""), nullptr);
}

// Unlike the look-ups by ID, an index is never carried over from the other list: T is 0 among the
// themes and -1 among the skins. B is 1 because counting starts at zero in its own list.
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
    // The unknown ID comes first on purpose: T can only end up unlocked if marking goes on after
    // an ID that is not found.
    shop.MarkOwnedItems({"gone", "T"});
    EXPECT_EQ(shop.GetSkinByID("T")->Status, SongStates::Unlocked);
    EXPECT_EQ(shop.GetSkinByID("A")->Status, SongStates::LockedByGems);
    EXPECT_EQ(shop.GetSkinByID("B")->Status, SongStates::LockedByAds);
}

// The skins take precedence over the themes when both hold an ID. Asking for the theme A therefore
// returns the skin, although a theme of that ID exists.
TEST(ShopManagerCatalogue, ARepeatedIDKeepsItsFirstItem) {
    ShopManager shop(
        std::make_shared<spdlog::logger>("shop", std::make_shared<spdlog::sinks::null_sink_mt>()));
    shop.skins = {Item("A", SongStates::LockedByGems)};
    shop.themes = {Item("A", SongStates::LockedByAds)};
    shop.Awake();
    EXPECT_EQ(shop.GetThemeByID("A"), &shop.skins[0]);
}

TEST(ShopManagerCatalogue, TheShippedCatalogueHoldsTheDefaultsAndEveryStatus) {
    ShopManager shop;
    // The loader is given no path, so the resource root has to be set before it is called.
    engine::Resources::SetRoot(RAVLUNE_RESOURCE_DIR);
    std::string error;
    ASSERT_TRUE(LoadShippedCatalogue(shop, &error)) << error;
    shop.Awake();
    // The default skin and the default theme must each stand first in their list, so a new item
    // may not be put in front of them.
    EXPECT_EQ(shop.GetSkinIndex(std::string(DEFAULT_SKIN_ID)), 0);
    EXPECT_EQ(shop.GetThemeIndex(std::string(DEFAULT_THEME_ID)), 0);
    // A set ignores order and repeats, so this asks only that each of the four statuses occurs at
    // least once and that no other does. In the table of the next test sk04-prism is the only
    // Hidden row, so giving it another status would fail here too.
    std::set<SongStates> statuses;
    for (const auto* list : {&shop.skins, &shop.themes})
        for (const Skin& s : *list) statuses.insert(s.Status);
    EXPECT_EQ(statuses, (std::set<SongStates>{SongStates::LockedByAds, SongStates::LockedByGems,
                                              SongStates::Unlocked, SongStates::Hidden}));
}

// Save files name these IDs and players have paid these prices: the data file must keep them.
TEST(ShopManagerCatalogue, TheShippedCatalogueKeepsItsIDsPricesAndWays) {
    struct Row {
        const char* id;
        std::int32_t cost;
        SongStates status;
        const char* avatar;
        const char* templ;
    };
    // Rows are compared by position, so the order of the data file counts as well as its values.
    // An item added to the file needs its row at the same place here.
    const Row skins[] = {
        {"sk01-shiningdot", 0, SongStates::Unlocked, "Shop/Skins/sk01-shiningdot", "Skins/sk01-shiningdot"},
        {"sk02-neonring", 200, SongStates::LockedByGems, "Shop/Skins/sk02-neonring", "Skins/sk02-neonring"},
        {"sk03-cometstar", 0, SongStates::LockedByAds, "Shop/Skins/sk03-cometstar", "Skins/sk03-cometstar"},
        {"sk04-prism", 500, SongStates::Hidden, "Shop/Skins/sk04-prism", "Skins/sk04-prism"},
        {"sk05-emberdiamond", 350, SongStates::LockedByGems, "Shop/Skins/sk05-emberdiamond",
         "Skins/sk05-emberdiamond"},
        {"sk06-frostring", 0, SongStates::LockedByAds, "Shop/Skins/sk06-frostring", "Skins/sk06-frostring"},
    };
    const Row themes[] = {
        {"tm01-midnightmountains", 0, SongStates::Unlocked, "Shop/Themes/tm01-midnightmountains",
         "Themes/tm01-midnightmountains"},
        {"tm02-coralreef", 300, SongStates::LockedByGems, "Shop/Themes/tm02-coralreef",
         "Themes/tm02-coralreef"},
        {"tm03-aurora", 0, SongStates::LockedByAds, "Shop/Themes/tm03-aurora", "Themes/tm03-aurora"},
        {"tm04-paperdunes", 450, SongStates::LockedByGems, "Shop/Themes/tm04-paperdunes",
         "Themes/tm04-paperdunes"},
    };
    ShopManager shop;
    engine::Resources::SetRoot(RAVLUNE_RESOURCE_DIR);
    ASSERT_TRUE(LoadShippedCatalogue(shop));
    // The span lets one lambda take both tables, though their lengths differ. A failed ASSERT
    // leaves only the lambda, so a wrong number of skins stops the indexing of that list and the
    // themes are still compared.
    auto expect = [](const std::vector<Skin>& list, std::span<const Row> rows) {
        ASSERT_EQ(list.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].id);
            EXPECT_EQ(list[i].ID, rows[i].id);
            EXPECT_EQ(list[i].Cost, rows[i].cost);
            EXPECT_EQ(list[i].Status, rows[i].status);
            EXPECT_EQ(list[i].Avatar, rows[i].avatar);
            EXPECT_EQ(list[i].Template, rows[i].templ);
            // The display name only has to be present. It can be reworded without touching this
            // table.
            EXPECT_FALSE(list[i].Name.empty());
        }
    };
    expect(shop.skins, skins);
    expect(shop.themes, themes);
}

// Status 1 reads as LockedByGems, the same field also takes the name as text, and item b shows
// what happens when Status and Cost are both left out: Unlocked and 0. No item here has an Avatar,
// so that member is optional too.
TEST(ShopManagerCatalogue, ReadsStatusesByNameOrNumberAndDefaultsTheRest) {
    ShopManager shop;
    std::string error;
    ASSERT_TRUE(ReadCatalogue(R"({"skins": [{"ID": "a", "Name": "A", "Template": "Skins/a", "Status": 1,
                                             "Cost": 20},
                                            {"ID": "b", "Name": "B", "Template": "Skins/b"}],
                                  "themes": [{"ID": "t", "Name": "T", "Template": "Themes/t",
                                              "Status": "LockedByAds"}]})",
                              shop, &error))
        << error;
    ASSERT_EQ(shop.skins.size(), 2u);
    EXPECT_EQ(shop.skins[0].Status, SongStates::LockedByGems);
    EXPECT_EQ(shop.skins[0].Cost, 20);
    EXPECT_EQ(shop.skins[1].Status, SongStates::Unlocked) << "a new item is owned unless it says otherwise";
    EXPECT_EQ(shop.skins[1].Cost, 0);
    ASSERT_EQ(shop.themes.size(), 1u);
    EXPECT_EQ(shop.themes[0].Status, SongStates::LockedByAds);
}

// The reasons are matched in part, so the wording around them may change, but the place, such as
// skins[0], or the member's name must stay in the text. The reader is stricter than the manager:
// an ID shared by a skin and a theme, which Awake tolerates, makes it refuse the file.
TEST(ShopManagerCatalogue, ABrokenFileIsRefusedWholeAndSaysWhere) {
    struct Case {
        const char* json;
        const char* why;  // a part of the reason
    } cases[] = {
        {"not json", "not a JSON object"},
        {R"({"themes": []})", "'skins' is not a list"},
        {R"({"skins": [], "themes": {}})", "'themes' is not a list"},
        {R"({"skins": [{"Name": "A", "Template": "x"}], "themes": []})", "skins[0] has no ID"},
        {R"({"skins": [{"ID": "", "Name": "A", "Template": "x"}], "themes": []})", "empty ID"},
        {R"({"skins": [{"ID": "a", "Name": "A", "Template": "x", "Cost": -5}], "themes": []})", "'Cost'"},
        {R"({"skins": [{"ID": "a", "Name": "A", "Template": "x", "Cost": 2.5}], "themes": []})", "'Cost'"},
        {R"({"skins": [{"ID": "a", "Name": "A", "Template": "x", "Status": "Owned"}], "themes": []})",
         "'Status'"},
        {R"({"skins": [{"ID": "a", "Name": "A", "Template": "x", "Status": 7}], "themes": []})", "'Status'"},
        {R"({"skins": [{"ID": "a", "Name": "A", "Template": "x", "Price": 5}], "themes": []})",
         "unknown member 'Price'"},
        {R"({"skins": [{"ID": "a", "Name": 3, "Template": "x"}], "themes": []})", "'Name' is not text"},
        {R"({"skins": [{"ID": "a", "Name": "A", "Template": "x"}],
             "themes": [{"ID": "a", "Name": "T", "Template": "y"}]})",
         "themes[0] repeats the ID a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ShopManager shop;
        // This item stands for a catalogue already in place. In the last case the skins are valid
        // and the fault is in the themes, so the reader must not replace the skins before it has
        // checked both lists.
        shop.skins = {Item("kept", SongStates::LockedByGems)};
        std::string error;
        EXPECT_FALSE(ReadCatalogue(c.json, shop, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        ASSERT_EQ(shop.skins.size(), 1u) << "a refused file changes nothing";
        EXPECT_EQ(shop.skins[0].ID, "kept");
    }
}
