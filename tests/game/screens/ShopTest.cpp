// The shop as a player meets it over the menu of a booted game: buying for gems, the box when the
// gems do not suffice, equipping, unlocking by a rewarded ad (and the ad that never comes), the
// theme rebuilt at once, the skin worn in the next run, and closing back to the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "ResultsWorld.h"
#include "ads/NetworkSettings.h"
#include "core/GameContext.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "meta/components/ProfileComponent.h"
#include "meta/components/ShopManagerComponent.h"
#include "meta/shop/ShopBadges.h"
#include "screens/messagebox/MessageBoxUI.h"
#include "screens/shop/ShopUI.h"
#include "screens/shop/SkinLinker.h"
#include "screens/shop/ThemeLinker.h"
#include "stage/player/PlayerSkin.h"

using results_test::ResultsWorld;

namespace {

// Compared whole with the box's text in the no-ad cases below, so a change to the game's wording
// has to be made here as well.
constexpr const char* kNoAds = "No Ads available. Please check your internet connection or try again later.";

// Asks for activeInHierarchy, so a button whose own flag is on still counts as not shown while the
// panel of its tab is off. An empty reference gives false.
bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }

// The live profile in memory, which the tests compare with the one read back through SavedProfile.
// It is dereferenced without a check, so call it only after the game has booted.
Ravlune::Components::Profile& Player() { return *Ravlune::Components::Profile::Current(); }

// Takes the title of each message box found, so comparing the result with a one-entry list checks
// the title and also that no second box is open.
std::vector<std::string> BoxTitles() {
    std::vector<std::string> titles;
    for (auto* box : engine::World::FindObjectsOfType<MessageBoxUI>()) titles.push_back(box->Title->text);
    return titles;
}

// Asks for exactly one entry, so an id that was added twice fails the check just as a missing one
// does.
bool Owns(const std::vector<std::string>& owned, const std::string& id) {
    return std::count(owned.begin(), owned.end(), id) == 1;
}

// The game booted to its menu with a save file of our making, and the shop opened over it.
struct ShopWorld {
    ResultsWorld w;
    explicit ShopWorld(const results_test::Start& start, int showFailureCode = 0) : w(start) {
        // Written between building the world and booting it, so the setting is already there when
        // the game starts. With 0 nothing is written at all.
        if (showFailureCode)
            engine::Settings::SetInt(sdk::ads::NetworkSettings::kShowFailureCodeKey, showFailureCode);
        w.Boot();
        OpenShop();
    }
    void OpenShop() {
        // The load finishes in later frames, and finding the ShopUI does not yet mean that its
        // items have registered. The wait therefore asks for both the screen and a filled skin
        // list.
        engine::SceneManager::LoadSceneAsync("Shop", engine::LoadSceneMode::Additive);
        EXPECT_TRUE(w.StepUntil([] { return Screen() && !SkinLinker::Linkers.empty(); }))
            << "the shop did not open";
        // An item starts when its tab is first shown.
        Screen()->SwitchTab(1);
        w.h().Step();
        // Back to the skins tab once the theme items have had a frame to start. After this both
        // linker lists can be searched, and a test begins on tab 0.
        Screen()->SwitchTab(0);
        w.h().Step();
    }
    // Looked up afresh on each call, because closing and reopening the shop replaces the screen
    // and a stored pointer would go stale.
    static ShopUI* Screen() { return engine::World::FindObjectOfType<ShopUI>(); }

    // Searches the linker type's shared static list, skipping references whose object is gone.
    // Null means no such item of this kind, which callers also use to tell a theme from a skin: a
    // non-null Item<ThemeLinker>(id) means theme.
    template <class Linker>
    static Linker* Item(const std::string& id) {
        for (auto& r : Linker::Linkers)
            if (Linker* l = r.Get(); l && (l->Entry() ? l->Entry()->ID : "") == id) return l;
        return nullptr;
    }
    // Returns the common base type, so a test table can mix skins and themes. Skins are searched
    // first, then themes.
    static ShopItemLinker* Any(const std::string& id) {
        if (ShopItemLinker* s = Item<SkinLinker>(id)) return s;
        return Item<ThemeLinker>(id);
    }
    // Shows the tab that holds `id` and taps the item's one shown action.
    void TapAction(const std::string& id) {
        // The ASSERT and FAIL here leave only this helper, not the calling test. The Equiped
        // button is not among those tried, so calling this for the item in use ends in FAIL.
        ShopItemLinker* item = Any(id);
        ASSERT_NE(item, nullptr) << id;
        // Has to come before the loop: while the item's panel is off, Shown is false for its
        // buttons and nothing would be tapped.
        Screen()->SwitchTab(Item<ThemeLinker>(id) ? 1 : 0);
        for (auto* b : {&item->SelectButton, &item->CostButton, &item->AdButton})
            if (Shown(*b)) return w.Tap(b->Get());
        FAIL() << id << " shows no action";
    }
    // Answers the shown question box.
    void Answer(bool yes) {
        // Answers whichever box the lookup finds. The callers therefore first check with BoxTitles
        // that the question is the only box open.
        MessageBoxUI* box = engine::World::FindObjectOfType<MessageBoxUI>();
        ASSERT_NE(box, nullptr);
        w.Tap(yes ? box->OkButton.Get() : box->NoButton.Get());
    }
};

// Exactly one of an item's four buttons is shown, and it is the one named.
enum class Action { Select, Equiped, Cost, Ad };
void ExpectAction(ShopItemLinker* item, Action expected) {
    ASSERT_NE(item, nullptr);
    // The order must match the enumerators of Action, because the loop compares the array index
    // with the enumerator's value. For Action::Cost, which is 2, only buttons[2] may be active.
    const engine::Ref<engine::GameObject>* buttons[] = {&item->SelectButton, &item->EquipedButton,
                                                        &item->CostButton, &item->AdButton};
    // Reads activeSelf rather than Shown, so items on the tab that is not open can be checked too.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buttons[i]->Get()->activeSelf(), i == static_cast<int>(expected))
            << item->gameObject()->name << " button " << i;
}

}  // namespace

TEST(Shop, ListsEveryCatalogueItemWithTheButtonItsStatusCallsFor) {
    // One extra owned skin in the save is enough to bring out all four buttons: sk05 is owned but
    // not worn, so it offers Select, while the others stand as the catalogue and a new profile
    // leave them.
    ShopWorld s(
        {.profile = [](::Profile& p) { p.ShopStorage.UnlockedSkinIDs.push_back("sk05-emberdiamond"); }});
    struct Row {
        const char* id;
        Action action;
    } rows[] = {
        {"sk01-shiningdot", Action::Equiped},
        {"sk02-neonring", Action::Cost},
        {"sk03-cometstar", Action::Ad},
        {"sk04-prism", Action::Ad},
        {"sk05-emberdiamond", Action::Select},
        {"sk06-frostring", Action::Ad},
        {"tm01-midnightmountains", Action::Equiped},
        {"tm02-coralreef", Action::Cost},
        {"tm03-aurora", Action::Ad},
        {"tm04-paperdunes", Action::Cost},
    };
    // The table has six skins and four themes. With these two sizes fixed, an item added to the
    // catalogue fails here until it gets a row of its own.
    EXPECT_EQ(SkinLinker::Linkers.size(), 6u);
    EXPECT_EQ(ThemeLinker::Linkers.size(), 4u);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        ShopItemLinker* item = ShopWorld::Any(r.id);
        ExpectAction(item, r.action);
        // The price label is compared only where the gem button is the one expected.
        if (r.action == Action::Cost) {
            EXPECT_EQ(item->Cost->text, std::to_string(item->Entry()->Cost));
        }
        EXPECT_EQ(item->Display->sprite, item->Entry()->Avatar);
    }
    EXPECT_EQ(ShopWorld::Item<SkinLinker>("sk02-neonring")->SkinName->text, "Neon Ring");
    EXPECT_TRUE(ShopWorld::Item<ThemeLinker>("tm01-midnightmountains")->Mark->activeSelf());
    EXPECT_FALSE(ShopWorld::Item<ThemeLinker>("tm02-coralreef")->Mark->activeSelf());
}

TEST(Shop, BuyingNeedsTheWholePriceAndThenOwnsEquipsAndSaves) {
    struct Case {
        const char* id;
        int gems;  // the price, or one short
        bool bought;
    } cases[] = {
        {"sk02-neonring", 199, false},
        {"sk02-neonring", 200, true},
        {"tm02-coralreef", 299, false},
        {"tm02-coralreef", 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " with " + std::to_string(c.gems));
        // A new world for each case, so a purchase or an open box from the case before cannot
        // affect the next.
        ShopWorld s({.profile = [&](::Profile& p) { p.Gem = c.gems; }});
        const bool theme = ShopWorld::Item<ThemeLinker>(c.id) != nullptr;
        int badgeCalls = 0;
        ItemStorages badgeKind{};
        // The lambda captures locals of this loop pass by reference, so the listener has to be
        // removed with Forget before the pass ends. It is removed right after the tap, which
        // limits the count to calls made during the purchase.
        int token = ShopBadges::Listen([&](ItemStorages k) {
            ++badgeCalls;
            badgeKind = k;
        });
        // Kept as a pointer, so a refused purchase can be shown to leave the very same theme
        // object in place, not merely one with the same name.
        engine::GameObject* themeBefore = GameContext::Theme();
        s.TapAction(c.id);
        ShopBadges::Forget(token);

        ProfileStorage saved = s.w.SavedProfile();
        ShopItemLinker* item = ShopWorld::Any(c.id);
        if (!c.bought) {
            EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Failed"});
            EXPECT_EQ(engine::World::FindObjectOfType<MessageBoxUI>()->Content->text, "Not enough gem");
            EXPECT_EQ(Player().Gem, c.gems) << "nothing is spent";
            EXPECT_EQ(saved.Gem, c.gems);
            // Neither the file nor the live profile may hold the id. Checking only one would miss
            // a grant that was made in memory and not saved, or the reverse.
            EXPECT_FALSE(Owns(saved.ShopStorage.value().UnlockedSkinIDs, c.id) ||
                         Owns(Player().ShopStorage.UnlockedSkinIDs, c.id));
            EXPECT_EQ(item->Entry()->Status, SongStates::LockedByGems);
            ExpectAction(item, Action::Cost);
            EXPECT_EQ(badgeCalls, 0);
            EXPECT_EQ(GameContext::Theme(), themeBefore);
            continue;
        }
        EXPECT_TRUE(BoxTitles().empty());
        // The bought cases start with exactly the price, so 200 - 200 and 300 - 300 both leave 0.
        // Any other balance means a wrong charge.
        EXPECT_EQ(Player().Gem, 0);
        EXPECT_EQ(saved.Gem, 0) << "the balance is saved at once";
        EXPECT_TRUE(Owns(saved.ShopStorage.value().UnlockedSkinIDs, c.id))
            << "skins and themes share one owned list";
        EXPECT_EQ(theme ? saved.ShopStorage.value().CurrentTheme : saved.ShopStorage.value().CurrentSkin,
                  c.id);
        EXPECT_EQ(item->Entry()->Status, SongStates::Unlocked);
        ExpectAction(item, Action::Equiped);
        EXPECT_EQ(badgeCalls, 1);
        // Exactly one call per purchase, and its argument has to name the shop of the item's own
        // kind.
        EXPECT_EQ(badgeKind, theme ? ItemStorages::ThemeShop : ItemStorages::SkinShop);
        if (theme) {
            ASSERT_NE(GameContext::Theme(), nullptr);
            EXPECT_EQ(GameContext::Theme()->name, c.id) << "the stage's theme is rebuilt at once";
        }
    }
}

TEST(Shop, EquippingRefreshesEveryItemOfItsTabInTheSameFrame) {
    ShopWorld s({.profile = [](::Profile& p) {
        p.ShopStorage.UnlockedSkinIDs.push_back("sk02-neonring");
        p.ShopStorage.UnlockedSkinIDs.push_back("sk05-emberdiamond");
        p.ShopStorage.UnlockedSkinIDs.push_back("tm03-aurora");
    }});
    struct Step {
        const char* equip;
        IDTypes kind;
    } steps[] = {{"sk02-neonring", IDTypes::Skin},
                 {"sk05-emberdiamond", IDTypes::Skin},
                 {"sk01-shiningdot", IDTypes::Skin},
                 {"tm03-aurora", IDTypes::Theme}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.equip);
        ShopItemLinker* item = ShopWorld::Any(step.equip);
        ShopWorld::Screen()->SwitchTab(step.kind == IDTypes::Theme ? 1 : 0);
        ASSERT_TRUE(Shown(item->SelectButton));
        const auto frame = engine::Time::FrameCount();
        // Calls the handler directly, since the refresh is to be seen before another frame runs.
        // The frame count on the next line proves that no step slipped in, so what check sees was
        // done by the click itself.
        item->SelectButton->GetComponent<engine::UIButton>()->onClick();
        ASSERT_EQ(engine::Time::FrameCount(), frame);
        // Generic because the two lists hold different linker types.
        auto check = [&](auto& linkers) {
            for (auto& r : linkers) {
                auto* l = r.Get();
                const Skin* e = l->Entry();
                // The id is compared first because the equipped item is Unlocked as well and would
                // otherwise be expected to show Select. After the first step sk02 is Equiped, sk01
                // and sk05 show Select, and sk03, sk04 and sk06 show Ad.
                const Action want = e->ID == step.equip                     ? Action::Equiped
                                    : e->Status == SongStates::Unlocked     ? Action::Select
                                    : e->Status == SongStates::LockedByGems ? Action::Cost
                                                                            : Action::Ad;
                ExpectAction(l, want);
            }
        };
        if (step.kind == IDTypes::Skin)
            check(SkinLinker::Linkers);
        else
            check(ThemeLinker::Linkers);
        ProfileStorage saved = s.w.SavedProfile();
        EXPECT_EQ(step.kind == IDTypes::Skin ? saved.ShopStorage.value().CurrentSkin
                                             : saved.ShopStorage.value().CurrentTheme,
                  step.equip);
    }
    EXPECT_EQ(GameContext::Theme()->name, "tm03-aurora");
}

TEST(Shop, AnAdUnlockGrantsOnlyWhenTheRewardComes) {
    // NoAd covers two causes, an ad that is never filled and one that is filled but fails to show.
    // Both must end in the same error box.
    enum class Outcome { Granted, NoAd, Declined };
    struct Case {
        const char* name;
        float fill;
        int showFailure;
        bool yes;
        Outcome outcome;
    } cases[] = {
        {"the ad is watched", 1, 0, true, Outcome::Granted},
        {"no ad is ever filled", 0, 0, true, Outcome::NoAd},
        {"the ad fails to show (509)", 1, 509, true, Outcome::NoAd},
        {"the player says no", 1, 0, false, Outcome::Declined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gems are there only so that a wrong charge would show: the balance must still be
        // 1000 at the end of each case.
        ShopWorld s({.profile = [](::Profile& p) { p.Gem = 1000; }, .adFillRate = c.fill}, c.showFailure);
        s.TapAction("sk03-cometstar");
        ASSERT_EQ(BoxTitles(), std::vector<std::string>{"Unlock Skin"});
        EXPECT_EQ(engine::World::FindObjectOfType<MessageBoxUI>()->Content->text,
                  "Watch an ad to unlock this skin?");
        s.Answer(c.yes);
        ShopItemLinker* item = ShopWorld::Any("sk03-cometstar");
        switch (c.outcome) {
            case Outcome::Granted: {
                // The reward arrives some frames after the answer, so the test waits for the
                // status to change before it reads the save.
                ASSERT_TRUE(s.w.StepUntil([&] { return item->Entry()->Status == SongStates::Unlocked; }));
                ProfileStorage saved = s.w.SavedProfile();
                EXPECT_TRUE(Owns(saved.ShopStorage.value().UnlockedSkinIDs, "sk03-cometstar"));
                EXPECT_EQ(saved.ShopStorage.value().CurrentSkin, "sk03-cometstar");
                ExpectAction(item, Action::Equiped);
                ASSERT_TRUE(s.w.StepUntil([] { return BoxTitles().empty(); })) << "the waiting notice goes";
                break;
            }
            case Outcome::NoAd: {
                // Compares the whole list, so the wait ends only when the waiting notice is gone
                // and the error box stands alone.
                ASSERT_TRUE(s.w.StepUntil([] { return BoxTitles() == std::vector<std::string>{"Error"}; }))
                    << "the waiting notice gives way to the error";
                EXPECT_EQ(engine::World::FindObjectOfType<MessageBoxUI>()->Content->text, kNoAds);
                break;
            }
            case Outcome::Declined:
                // There is no event to wait for after a refusal. A second of game time gives a
                // wrongly requested ad the chance to put up its notice.
                s.w.StepSeconds(1);
                EXPECT_TRUE(BoxTitles().empty()) << "no ad is asked for";
                break;
        }
        // The three ungranted cases share these checks: the item stays locked by ads, is not saved
        // as owned, and the skin worn is still the starting one.
        if (c.outcome != Outcome::Granted) {
            EXPECT_EQ(item->Entry()->Status, SongStates::LockedByAds);
            ExpectAction(item, Action::Ad);
            ProfileStorage saved = s.w.SavedProfile();
            EXPECT_FALSE(Owns(saved.ShopStorage.value().UnlockedSkinIDs, "sk03-cometstar"));
            EXPECT_EQ(saved.ShopStorage.value().CurrentSkin, "sk01-shiningdot");
        }
        EXPECT_EQ(Player().Gem, 1000) << "an ad unlock costs no gems";
    }
}

TEST(Shop, TheSkinBoughtIsWornInTheNextRun) {
    ShopWorld s({.profile = [](::Profile& p) { p.Gem = 350; }});
    s.TapAction("sk05-emberdiamond");
    ASSERT_EQ(Player().ShopStorage.CurrentSkin, "sk05-emberdiamond");
    ShopWorld::Screen()->Close();
    ASSERT_TRUE(s.w.StepUntil([] { return !engine::SceneManager::GetSceneByName("Shop").isLoaded(); }));
    s.w.PlaySong();
    auto* skin = engine::World::FindObjectOfType<PlayerSkin>();
    // The lookup is repeated inside the wait, because the component may not exist yet and its
    // skinObject may come later still. The lambda writes to the outer pointer, so the check below
    // uses the one found last.
    ASSERT_TRUE(s.w.StepUntil(
        [&] { return (skin = engine::World::FindObjectOfType<PlayerSkin>()) && skin->skinObject; }));
    EXPECT_EQ(skin->skinObject->name, "sk05-emberdiamond");
}

TEST(Shop, TabsShowOnePanelAndClosingTellsTheMenuHalfASecondLater) {
    ShopWorld s({});
    ShopUI* shop = ShopWorld::Screen();
    EXPECT_EQ(shop->CurrentTab(), 0);
    EXPECT_TRUE(Shown(shop->skinSpace));
    EXPECT_FALSE(Shown(shop->themeSpace));
    // Goes through the tab's own button instead of SwitchTab, so the wiring of the button is
    // covered too.
    s.w.Tap(shop->Tabs[1].Get());
    EXPECT_FALSE(Shown(shop->skinSpace));
    EXPECT_TRUE(Shown(shop->themeSpace));

    // Whoever opened the shop hears it close, once, 0.5 s after the press, while it lives.
    auto* listener = engine::World::CreateGameObject("Menu listener");
    // Any component would do as owner. It only ties the subscriptions to the life of the listener
    // object.
    engine::Component* owner = listener->AddComponent<engine::UIRect>();
    int closed = 0;
    ShopUI::SubscribeClosed(engine::Ref<engine::Component>(owner), [&] { ++closed; });
    double heard = -1;
    ShopUI::SubscribeClosed(engine::Ref<engine::Component>(owner),
                            [&] { heard = engine::Time::TimeSinceStart(); });
    // Puts time between subscribing and pressing. A callback that fired on subscribing, or was
    // timed from it, would then fall before the window checked below.
    s.w.h().Step(30);
    const double pressed = engine::Time::TimeSinceStart();
    shop->CloseButton->GetComponent<engine::UIButton>()->onClick();
    ASSERT_TRUE(s.w.StepUntil([] { return !engine::SceneManager::GetSceneByName("Shop").isLoaded(); }));
    EXPECT_EQ(closed, 1);
    // The small allowance is for rounding. The upper bound adds two frames at 60 per second, so
    // the delay may lie between 0.5 and about 0.533 seconds.
    EXPECT_GE(heard - pressed, 0.5 - 1e-6);
    EXPECT_LE(heard - pressed, 0.5 + 2.0 / 60) << "the menu hears of it 0.5 s of game time after the press";
    // The subscriptions are not withdrawn by hand. Only their owner is destroyed, and the second
    // closing must then leave the count at 1.
    engine::World::DestroyImmediate(listener);
    s.OpenShop();
    ShopWorld::Screen()->Close();
    ASSERT_TRUE(s.w.StepUntil([] { return !engine::SceneManager::GetSceneByName("Shop").isLoaded(); }));
    EXPECT_EQ(closed, 1) << "a listener that has gone is not called";
}

TEST(Shop, ARewardThatArrivesAfterTheShopHasClosedIsStillGranted) {
    ShopWorld s({});
    s.TapAction("tm03-aurora");
    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"Unlock Theme"});
    EXPECT_EQ(engine::World::FindObjectOfType<MessageBoxUI>()->Content->text,
              "Watch an ad to unlock this theme?");
    s.Answer(true);
    // Waits for the notice so that the ad is already under way when the shop closes.
    ASSERT_TRUE(s.w.StepUntil([] { return BoxTitles() == std::vector<std::string>{"Loading Ad"}; }));
    ShopWorld::Screen()->Close();
    ASSERT_TRUE(s.w.StepUntil([] { return !engine::SceneManager::GetSceneByName("Shop").isLoaded(); }));
    // No live item may be left in the list, so the grant checked below cannot come from the shop's
    // own item.
    ASSERT_TRUE(ThemeLinker::Linkers.empty() || !ThemeLinker::Linkers.front());
    // Guards the premise: had the reward come before the shop was gone, the rest would pass
    // without testing a late one.
    ASSERT_NE(Player().ShopStorage.CurrentTheme, "tm03-aurora") << "the reward came before the shop closed";
    ASSERT_TRUE(s.w.StepUntil([] { return Player().ShopStorage.CurrentTheme == "tm03-aurora"; }))
        << "the reward of the ad watched is not lost";
    ProfileStorage saved = s.w.SavedProfile();
    EXPECT_TRUE(Owns(saved.ShopStorage.value().UnlockedSkinIDs, "tm03-aurora"));
    EXPECT_EQ(saved.ShopStorage.value().CurrentTheme, "tm03-aurora");
    EXPECT_EQ(GameContext::Theme()->name, "tm03-aurora");
    // The item went with the shop, so its status is read from the shop manager's catalogue
    // instead.
    EXPECT_EQ(Ravlune::Components::ShopManager::Current()->GetThemeByID("tm03-aurora")->Status,
              SongStates::Unlocked);
    ASSERT_TRUE(s.w.StepUntil([] { return BoxTitles().empty(); })) << "the waiting notice goes with the ad";
}
