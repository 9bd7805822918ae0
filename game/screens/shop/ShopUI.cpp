/*
 * Builds and runs the shop screen. Start fills both lists from the catalogue's IDs, wires the tab
 * and close buttons and opens the skin tab; from then on the items handle their own purchases, and
 * Update only copies the gem balance to its label. Close starts a coroutine that plays the
 * animation, calls the subscribed listeners and asks for the scene to be unloaded. The listeners
 * sit in a static list, so a subscription outlives any one shop screen and lasts as long as its
 * owner.
 */
#include "screens/shop/ShopUI.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "meta/components/ProfileComponent.h"
#include "meta/components/ShopManagerComponent.h"
#include "screens/shop/ShopItemLinker.h"
#include "screens/shop/SkinLinker.h"
#include "screens/shop/ThemeLinker.h"
#include "stage/anim/Animator.h"

ENGINE_REGISTER_COMPONENT(ShopUI)

namespace {
struct ClosedListener {
    engine::Ref<engine::Component> owner;
    std::function<void()> callback;
};
// A function-local static is built on first use, so subscribing works whatever the order in which
// other statics are initialised.
std::vector<ClosedListener>& ClosedListeners() {
    static std::vector<ClosedListener> listeners;
    return listeners;
}
}  // namespace

void ShopUI::DeclareFields(engine::FieldList<ShopUI>& f) {
    f.Add("ScrollViewContent", &ShopUI::ScrollViewContent)
        .Add("ScrollViewContentTheme", &ShopUI::ScrollViewContentTheme)
        .Add("SkinItem", &ShopUI::SkinItem)
        .Add("ThemeItem", &ShopUI::ThemeItem)
        .Add("Tabs", &ShopUI::Tabs)
        .Add("skinSpace", &ShopUI::skinSpace)
        .Add("themeSpace", &ShopUI::themeSpace)
        .Add("CloseButton", &ShopUI::CloseButton)
        .Add("GemText", &ShopUI::GemText)
        .Add("skinColumns", &ShopUI::skinColumns)
        .Add("skinCell", &ShopUI::skinCell)
        .Add("themeColumns", &ShopUI::themeColumns)
        .Add("themeCell", &ShopUI::themeCell)
        .Add("tabOn", &ShopUI::tabOn)
        .Add("tabOff", &ShopUI::tabOff);
}

void ShopUI::SubscribeClosed(engine::Ref<engine::Component> owner, std::function<void()> callback) {
    auto& listeners = ClosedListeners();
    // Entries whose owner is gone are dropped on each new subscription, which keeps the list from
    // growing as owners come and go. An owner that subscribes twice is called twice.
    std::erase_if(listeners, [](const ClosedListener& l) { return !l.owner; });
    listeners.push_back({std::move(owner), std::move(callback)});
}

void ShopUI::Start() {
    ShopActions::Play("fx-interface-change");
    auto* shop = Ravlune::Components::ShopManager::Current();
    // Without a catalogue the ID list is empty, and Fill then just clears the container.
    Fill(ScrollViewContent, SkinItem, shop ? shop->GetAllIDs(IDTypes::Skin) : std::vector<std::string>{},
         false);
    Fill(ScrollViewContentTheme, ThemeItem,
         shop ? shop->GetAllIDs(IDTypes::Theme) : std::vector<std::string>{}, true);

    engine::Ref<ShopUI> self(this);
    // Positions match Tabs, and the list must be filled before the SwitchTab(0) at the end of
    // Start, because SwitchTab ignores an index that has no action.
    actions = {[self] {
                   if (ShopUI* s = self.Get(); s && s->skinSpace) s->skinSpace->SetActive(true);
               },
               [self] {
                   if (ShopUI* s = self.Get(); s && s->themeSpace) s->themeSpace->SetActive(true);
               }};
    for (std::size_t i = 0; i < Tabs.size(); ++i) {
        engine::UIButton* b = Tabs[i] ? Tabs[i]->GetComponent<engine::UIButton>() : nullptr;
        if (!b) continue;
        // A copy for each button, captured by value, so every handler keeps its own tab number.
        int index = static_cast<int>(i);
        b->onClick = [self, index] {
            if (ShopUI* s = self.Get()) s->SwitchTab(index);
        };
    }
    if (engine::UIButton* b = CloseButton ? CloseButton->GetComponent<engine::UIButton>() : nullptr)
        b->onClick = [self] {
            if (ShopUI* s = self.Get()) s->Close();
        };
    SwitchTab(0);
}

void ShopUI::Update() {
    // Purchases and ad rewards change the balance; it is shown as it is.
    auto* profile = Ravlune::Components::Profile::Current();
    if (GemText && profile) GemText->text = std::to_string(profile->Gem);
}

void ShopUI::Fill(const engine::Ref<engine::GameObject>& container, const engine::Prefab& item,
                  const std::vector<std::string>& ids, bool themes) {
    if (!container) return;
    // Clears whatever the container already holds. Going backwards keeps the remaining indices
    // right whether or not Destroy detaches a child at once.
    for (int i = container->transform.childCount() - 1; i >= 0; --i)
        if (engine::Transform* child = container->transform.GetChild(i))
            engine::World::Destroy(child->gameObject());
    if (!item) return;
    // At least one column, as the count is a divisor below.
    const int columns = std::max(1, themes ? themeColumns : skinColumns);
    const engine::Vec2 cell = themes ? themeCell : skinCell;
    // Rounded up: 5 items in 2 columns give (5 + 1) / 2 = 3 rows.
    const int rows = (static_cast<int>(ids.size()) + columns - 1) / columns;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        engine::GameObject* copy =
            engine::World::Instantiate(item, std::nullopt, std::nullopt, &container->transform);
        if (!copy) continue;
        copy->name = ids[i];
        // The ID must be in place before the linker's Start, which looks up the catalogue entry by
        // it.
        if (themes) {
            if (auto* linker = copy->GetComponent<ThemeLinker>()) linker->ThemeID = ids[i];
        } else if (auto* linker = copy->GetComponent<SkinLinker>()) {
            linker->SkinID = ids[i];
        }
        // A grid centred in the container, filled row by row from the top.
        if (auto* rect = copy->GetComponent<engine::UIRect>()) {
            const int row = static_cast<int>(i) / columns, column = static_cast<int>(i) % columns;
            // A short last row is centred by its own length. With 5 skins, 2 columns and a 500 by
            // 460 cell, item 0 lands at (-250, 460), and item 4, alone in row 2, at (0, -460).
            const int inRow = std::min(columns, static_cast<int>(ids.size()) - row * columns);
            rect->anchoredPosition = {(column - (inRow - 1) / 2.0f) * cell.x,
                                      ((rows - 1) / 2.0f - row) * cell.y};
        }
    }
}

void ShopUI::SwitchTab(int index) {
    // Checked before anything is hidden, so a bad index, or a call before Start, leaves the
    // current tab as it is.
    if (index < 0 || index >= static_cast<int>(actions.size())) return;
    if (skinSpace) skinSpace->SetActive(false);
    if (themeSpace) themeSpace->SetActive(false);
    actions[static_cast<std::size_t>(index)]();
    currentTab_ = index;
    for (std::size_t i = 0; i < Tabs.size(); ++i)
        if (auto* image = Tabs[i] ? Tabs[i]->GetComponent<engine::UIImage>() : nullptr)
            image->color = static_cast<int>(i) == index ? tabOn : tabOff;
}

void ShopUI::Close() {
    if (closing_) return;
    // Not set back, so repeated presses during the animation cannot start a second closing routine
    // and call the listeners twice.
    closing_ = true;
    StartCoroutine(CloseRoutine());
}

engine::Routine ShopUI::CloseRoutine() {
    if (auto* animator = GetComponent<Animator>()) animator->SetTrigger("Close");
    ShopActions::Play("fx-interface-change");
    co_await engine::WaitForSeconds(0.5f);
    // Runs over a copy, because a callback may call SubscribeClosed and change the list. The
    // callbacks run before the unload is requested, so the shop's scene is still loaded while they
    // work.
    for (auto& l : std::vector<ClosedListener>(ClosedListeners()))
        if (l.owner && l.callback) l.callback();
    engine::SceneManager::UnloadSceneAsync("Shop");
}
