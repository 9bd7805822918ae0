// The shop badge: what counts as obtainable, the "10+" label, hiding at zero, and refreshing only
// the badges of the kind the shop names.
#include <gtest/gtest.h>

#include "core/GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "meta/components/ProfileComponent.h"
#include "meta/components/ShopManagerComponent.h"
#include "screens/badges/NotificationDot.h"

using namespace engine;

namespace {

// Used by the two tests that build badges in a world. The counting test calls a static function on
// plain items and needs no harness.
testkit::HarnessOptions Options() {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.audio = false;
    return o;
}

// The cost matters for items locked by gems, so the other states can leave it at 0.
Skin Item(const char* id, SongStates status, int cost = 0) {
    Skin s;
    s.ID = id;
    s.Status = status;
    s.Cost = cost;
    return s;
}

// The image is added before the badge, and the tests later read badge->image without having set
// it, so the badge has to find it by itself. Storage and quantity are assigned after AddComponent;
// whatever the badge does while it is being added sees their initial values.
NotificationDot* MakeBadge(ItemStorages storage) {
    GameObject* go = World::CreateGameObject("Badge");
    go->AddComponent<UIImage>();
    GameObject* label = World::CreateGameObject("Quantity", &go->transform);
    auto* text = label->AddComponent<UIText>();
    auto* badge = go->AddComponent<NotificationDot>();
    badge->Storage = storage;
    badge->quantity = text;
    return badge;
}

}  // namespace

TEST(NotificationDot, CountsAdItemsAndAffordableGemItems) {
    // The two ad items count whatever the gems, while the unlocked and hidden ones never do. Item
    // "c" costs 100, so 99 gems give 2 and exactly 100 give 3: the comparison includes the price
    // itself.
    const std::vector<Skin> items = {Item("a", SongStates::LockedByAds), Item("b", SongStates::LockedByAds),
                                     Item("c", SongStates::LockedByGems, 100),
                                     Item("d", SongStates::Unlocked), Item("e", SongStates::Hidden)};
    const std::pair<int, int> cases[] = {{0, 2}, {99, 2}, {100, 3}, {5000, 3}};
    for (auto [gems, expected] : cases)
        EXPECT_EQ(NotificationDot::CountObtainable(items, gems), expected) << gems;
    EXPECT_EQ(NotificationDot::CountObtainable({}, 100), 0);
}

TEST(NotificationDot, ShowsTheCountUpToTenThenTenPlusAndHidesAtZero) {
    testkit::Harness h(Options());
    NotificationDot* badge = MakeBadge(ItemStorages::Shop);
    // One call to ShowCount with the two counts it receives, then the counter, visibility and
    // label expected from it.
    struct Case {
        ItemStorages storage;
        int skins, themes;
        int counter;
        bool shown;
        const char* label;
    };
    // Shop adds both counts (5 + 6 = 11), while the other two kinds ignore the count that is not
    // theirs. The order of the rows matters because they share one badge: the last row passes a
    // storage value the others do not use, and the counter stays at 12 from the row before instead
    // of becoming 1 + 1 = 2.
    const Case cases[] = {
        {ItemStorages::Shop, 5, 6, 11, true, "10+"},
        {ItemStorages::Shop, 4, 6, 10, true, "10"},
        {ItemStorages::SkinShop, 1, 40, 1, true, "1"},
        {ItemStorages::ThemeShop, 40, 0, 0, false, "0"},
        {ItemStorages::ThemeShop, 0, 12, 12, true, "10+"},
        {static_cast<ItemStorages>(7), 1, 1, 12, true, "10+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.storage)) + " " + std::to_string(c.skins) + "/" +
                     std::to_string(c.themes));
        badge->ShowCount(c.storage, c.skins, c.themes);
        EXPECT_EQ(badge->counter, c.counter);
        EXPECT_EQ(badge->image->enabled(), c.shown);
        EXPECT_EQ(badge->quantity->enabled(), c.shown);
        // The text of a hidden badge is left open, so the "0" in the hidden row is not compared.
        if (c.shown) {
            EXPECT_EQ(badge->quantity->text, c.label);
        }
    }
}

TEST(NotificationDot, UpdateStoragesRefreshesOnlyBadgesOfThatKind) {
    testkit::Harness h(Options());
    GameObject* root = World::CreateGameObject("Persistent");
    auto* shop = root->AddComponent<Ravlune::Components::ShopManager>();
    // With the 99 gems set below, the skins give 2 (s3 costs 100) and the themes give 1 (t1 costs
    // 50, t2 is already unlocked), so the Shop badge shows 3.
    shop->skins = {Item("s1", SongStates::LockedByAds), Item("s2", SongStates::LockedByAds),
                   Item("s3", SongStates::LockedByGems, 100)};
    shop->themes = {Item("t1", SongStates::LockedByGems, 50), Item("t2", SongStates::Unlocked)};
    auto* profile = root->AddComponent<Ravlune::Components::Profile>();
    // The badges are never handed the shop or the profile, so both are registered before a badge
    // is made or refreshed.
    GameContext::Register(shop);
    GameContext::Register(profile);
    profile->Gem = 99;

    NotificationDot* skins = MakeBadge(ItemStorages::SkinShop);
    NotificationDot* themes = MakeBadge(ItemStorages::ThemeShop);
    NotificationDot* all = MakeBadge(ItemStorages::Shop);
    NotificationDot::UpdateStorages(ItemStorages::SkinShop);
    NotificationDot::UpdateStorages(ItemStorages::ThemeShop);
    NotificationDot::UpdateStorages(ItemStorages::Shop);
    EXPECT_EQ(skins->counter, 2);
    EXPECT_EQ(themes->counter, 1);
    EXPECT_EQ(all->counter, 3);

    // One more gem makes s3 affordable and changes nothing for the themes, so a skin badge that
    // moves too early would show up at once.
    profile->Gem = 100;
    NotificationDot::UpdateStorages(ItemStorages::ThemeShop);
    EXPECT_EQ(skins->counter, 2) << "a theme refresh leaves skin badges alone";
    NotificationDot::UpdateStorages(ItemStorages::SkinShop);
    EXPECT_EQ(skins->counter, 3);
    EXPECT_EQ(all->counter, 3) << "a Shop badge waits until it is enabled again";
    // Switching the object off and on makes the badge count again: three skins and one theme give
    // 4.
    all->gameObject()->SetActive(false);
    all->gameObject()->SetActive(true);
    EXPECT_EQ(all->counter, 4);

    // Compared with the size just before the removal instead of a fixed number, so the check holds
    // however many badges are registered.
    const std::size_t live = NotificationDot::Management().size();
    World::Destroy(themes->gameObject());
    // The frame lets the removal finish before the list is measured.
    h.Step();
    EXPECT_EQ(NotificationDot::Management().size(), live - 1);
    // Taken out while the components still exist, so GameContext does not keep pointers to them
    // after the harness is gone.
    GameContext::Unregister(shop);
    GameContext::Unregister(profile);
}
