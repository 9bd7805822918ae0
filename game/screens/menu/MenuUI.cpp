/*
 * Runs the main menu: fills the song list for the chosen tab, opens other screens over itself and
 * pays out the ad reward. Awake wires the buttons and the table of tab builders, which must be
 * ready before SwitchTab can do anything; StartRoutine then shows the first tab. SwitchTab is the
 * common path for tab changes, whether they come from a toggle, from startup or from
 * UpdateCurrentTab. The static methods reach the menu through the shared instance. The reward runs
 * from GetRewardedBonus through the ad to CountGems, and OnDisable completes a count that is cut
 * short.
 */
#include "screens/menu/MenuUI.h"

#include "audio/AudioController.h"
#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "meta/components/ProfileComponent.h"
#include "screens/messagebox/MessageBoxManager.h"
#include "screens/shop/ShopUI.h"
#include "services/ads/AdManager.h"
#include "songs/AudioManager.h"

ENGINE_REGISTER_COMPONENT(MenuUI)

using Talmer::Services::AdManager;

void MenuUI::DeclareFields(engine::FieldList<MenuUI>& f) {
    f.Add("ScrollViewContent", &MenuUI::ScrollViewContent)
        .Add("iPadContent", &MenuUI::iPadContent)
        .Add("SongItemTemplate", &MenuUI::SongItemTemplate)
        .Add("PlayMySong", &MenuUI::PlayMySong)
        .Add("TabGroup", &MenuUI::TabGroup)
        .Add("SongTitle", &MenuUI::SongTitle)
        .Add("RewardButton", &MenuUI::RewardButton)
        .Add("ShopButton", &MenuUI::ShopButton)
        .Add("SettingButton", &MenuUI::SettingButton);
}

void MenuUI::Awake() {
    // Set in Awake and cleared in OnDestroy, but not when the menu is hidden, so Show can still
    // find an inactive menu.
    instance = engine::Ref<MenuUI>(this);
    engine::Ref<MenuUI> self(this);
    // Wraps a member function in a callback that does nothing once the menu is gone.
    auto run = [self](void (MenuUI::*builder)()) {
        return [self, builder] {
            if (MenuUI* m = self.Get()) (m->*builder)();
        };
    };
    // The order must match kAllTab, kFavoritesTab and kMySongsTab, since SwitchTab uses the tab
    // number as the index here.
    actions = {run(&MenuUI::UpdateAllTab), run(&MenuUI::UpdateFavoriteTab), run(&MenuUI::UpdateMySongsTab)};
    if (engine::GameObject* go = RewardButton.Get())
        if (auto* button = go->GetComponent<engine::UIButton>())
            button->onClick = [self] {
                if (MenuUI* m = self.Get()) m->GetRewardedBonus();
            };
    if (engine::GameObject* go = ShopButton.Get())
        if (auto* button = go->GetComponent<engine::UIButton>()) button->onClick = [] { OpenShop(); };
    if (engine::GameObject* go = SettingButton.Get())
        if (auto* button = go->GetComponent<engine::UIButton>())
            button->onClick = [] {
                engine::SceneManager::LoadSceneAsync("Setting", engine::LoadSceneMode::Additive);
            };
}

void MenuUI::OpenShop() {
    MenuUI* menu = Instance();
    if (!menu) return;
    // The shop covers the menu; the menu comes back, with the balance and items as they now are,
    // when the shop closes.
    engine::Ref<MenuUI> self(menu);
    // Subscribed before the shop scene is requested, so its closing cannot be missed.
    // CurrentTabIndex is untouched meanwhile, so the player returns to the same tab.
    ShopUI::SubscribeClosed(engine::Ref<engine::Component>(menu), [self] {
        if (!self) return;
        Show();
        UpdateCurrentTab();
    });
    Hide();
    engine::SceneManager::LoadSceneAsync("Shop", engine::LoadSceneMode::Additive);
}

void MenuUI::Start() {
    // The index is static and outlives the menu object; without this reset a new menu would begin
    // with the tab number of the previous one.
    CurrentTabIndex = kAllTab;
    StartCoroutine(StartRoutine());
}

namespace {
void SaveProfile(Ravlune::Components::Profile* profile) {
    try {
        profile->Save();
    } catch (const std::exception& e) {
        engine::log::Error(std::string("The profile could not be saved: ") + e.what());
    }
}
}  // namespace

void MenuUI::OnDisable() {
    // Leaving the menu while the reward is counted in stops the count: the rest is granted at once.
    if (!counting_) return;
    counting_ = false;
    if (auto* profile = Ravlune::Components::Profile::Current()) {
        // Raises the count to the target and never lowers it. Leaving at 133 on the way from 120
        // to 170 gives 170 at once, so the full 50 are granted.
        if (profile->Gem < countTarget_) profile->Gem = countTarget_;
        SaveProfile(profile);
    }
}

void MenuUI::OnDestroy() {
    // A newer menu may already have taken the slot in its Awake; only the menu that still owns it
    // clears it.
    if (instance.Get() == this) instance = {};
}

engine::Routine MenuUI::StartRoutine() {
    if (GameState* game = GameContext::State()) game->ResetReviveData();
    auto* profile = Ravlune::Components::Profile::Current();
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    // CurrentBGM holds the ID of the song last loaded for play. If the catalogue does not know it,
    // the title keeps its scene text.
    if (engine::UIText* title = SongTitle.Get(); title && profile && catalogue)
        if (auto song = catalogue->GetSongByID(profile->CurrentBGM)) title->text = song->Name;
    co_await engine::WaitForEndOfFrame();
    if (MusicController* music = AudioController::CurrentMusic()) music->PlaySong(0, true);
    SwitchTab(kAllTab);
}

void MenuUI::Hide() {
    if (MenuUI* m = Instance()) m->gameObject()->SetActive(false);
}

void MenuUI::Show() {
    if (MenuUI* m = Instance()) m->gameObject()->SetActive(true);
}

void MenuUI::UpdateCurrentTab() {
    if (MenuUI* m = Instance()) m->SwitchTab(CurrentTabIndex);
}

void MenuUI::SwitchTab(int index) {
    // Also covers a call before Awake, when the table is still empty and every index is out of
    // range.
    if (index < 0 || index >= static_cast<int>(actions.size())) return;
    actions[static_cast<std::size_t>(index)]();
    CurrentTabIndex = index;
    // The tab toggles show the tab, whoever switched it.
    if (engine::GameObject* group = TabGroup.Get())
        for (int i = 0; i < group->transform.childCount(); ++i)
            if (engine::Transform* t = group->transform.GetChild(i))
                if (auto* toggle = t->gameObject()->GetComponent<engine::UIToggle>())
                    toggle->SetIsOnWithoutNotify(i == index);
    // A new tab starts at the top instead of keeping the scroll position of the previous list.
    if (engine::UIScrollList* list = iPadContent.Get()) list->ScrollTo(0);
}

void MenuUI::AddSongItem(const std::string& songId, DataLinker::DataLinkerType type) {
    engine::UIRect* content = ScrollViewContent.Get();
    if (!content) return;
    engine::GameObject* item =
        engine::World::Instantiate(SongItemTemplate, std::nullopt, std::nullopt, &content->transform());
    if (!item) return;
    // The tag is how UpdateTab recognises the entries it may remove; an untagged entry would stay
    // when the tab changes.
    item->tag = kSongItemTag;
    if (auto* linker = item->GetComponent<DataLinker>()) {
        linker->SongID = songId;
        linker->ItemType = type;
    }
    RebuildLayout();
}

void MenuUI::AddPlayMySong() {
    engine::UIRect* content = ScrollViewContent.Get();
    if (!content) return;
    engine::GameObject* entry =
        engine::World::Instantiate(PlayMySong, std::nullopt, std::nullopt, &content->transform());
    // Tagged as the song entries are, so that a tab change removes it with them: one own-songs
    // entry on the lists that have one, none on the favourites.
    if (entry) entry->tag = kSongItemTag;
    // The own-songs entry opens the music browser over the menu (the browser hides and shows it).
    if (auto* button = entry ? entry->GetComponent<engine::UIButton>() : nullptr; button && !button->onClick)
        button->onClick = [] {
            engine::SceneManager::LoadSceneAsync("MusicBrowser", engine::LoadSceneMode::Additive);
        };
    RebuildLayout();
}

void MenuUI::RebuildLayout() {
    if (engine::UIScrollList* list = iPadContent.Get()) list->Layout();
}

// Unlike UpdateTab, this clears every child of the content, tagged or not, so the template's own
// placeholders go too.
void MenuUI::UpdateAllTab() {
    engine::UIRect* content = ScrollViewContent.Get();
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    if (!content) return;
    // The index moves forward while children are destroyed, so the loop relies on Destroy not
    // shrinking the child list at once.
    for (int i = 0; i < content->transform().childCount(); ++i)
        if (engine::Transform* t = content->transform().GetChild(i)) engine::World::Destroy(t->gameObject());
    // Added before the songs, so it is the first entry, and it appears even without a catalogue.
    AddPlayMySong();
    if (!catalogue) return;
    // Hidden songs remove themselves when their entries start.
    for (const auto& song : catalogue->Songs) AddSongItem(song->ID, DataLinker::DataLinkerType::Designed);
}

// Rebuilds the list from the given IDs. Only tagged children are removed; anything else placed
// under the content stays.
void MenuUI::UpdateTab(const std::vector<std::string>& songList, DataLinker::DataLinkerType type) {
    engine::UIRect* content = ScrollViewContent.Get();
    if (!content) return;
    for (int i = 0; i < content->transform().childCount(); ++i)
        if (engine::Transform* t = content->transform().GetChild(i);
            t && t->gameObject()->CompareTag(kSongItemTag))
            engine::World::Destroy(t->gameObject());
    if (type == DataLinker::DataLinkerType::Local) AddPlayMySong();
    // A copy: an entry that starts may change the profile's lists.
    const std::vector<std::string> ids = songList;
    for (const auto& id : ids) AddSongItem(id, type);
}

void MenuUI::UpdateFavoriteTab() {
    auto* profile = Ravlune::Components::Profile::Current();
    // Without a profile an empty list is passed, so the previous tab's entries are still cleared.
    UpdateTab(profile ? profile->FavoriteSongIDs : std::vector<std::string>{},
              DataLinker::DataLinkerType::Designed);
}

// The entries of this tab carry a path from LocalSongPaths as their SongID; the Local type tells
// the two kinds of ID apart.
void MenuUI::UpdateMySongsTab() {
    auto* profile = Ravlune::Components::Profile::Current();
    UpdateTab(profile ? profile->LocalSongPaths : std::vector<std::string>{},
              DataLinker::DataLinkerType::Local);
}

void MenuUI::GetRewardedBonus() {
    MessageBoxManager* boxes = MessageBoxManager::Instance();
    if (!boxes) return;
    engine::Ref<MenuUI> self(this);
    boxes->Open("Gem Reward", "Watch an ad to get 50 gems?", MessageBoxType::YesNo,
                [self](MessageBoxResult r) {
                    if (MenuUI* m = self.Get()) m->OnRewardQuestion(r);
                });
}

void MenuUI::OnRewardQuestion(MessageBoxResult result) {
    // The dialog's yes button reports Ok; any other result ends here without an ad.
    if (result != MessageBoxResult::Ok) return;
    engine::Ref<MenuUI> self(this);
    // The four callbacks are, in order, the reward, the failure box, the waiting notice and its
    // removal. Only the first leads to gems.
    AdManager::ShowRewardedAd(
        false, "menu", "get 50 gems", AdManager::AdContext_Screen::home, -1,
        AdManager::AdContext_Type::Getdiamond,
        [self] {
            if (MenuUI* m = self.Get()) m->StartCoroutine(m->CountGems());
        },
        [self] {
            if (MenuUI* m = self.Get()) m->popup.OnRewardedAdFailed();
        },
        [self] {
            if (MenuUI* m = self.Get()) m->popup.WaitForAdReadyPopup();
        },
        [self] {
            if (MenuUI* m = self.Get()) m->popup.WaitForAdReadyClose();
        });
}

// Adds the reward one gem per fixed step, so the label showing the profile's count climbs visibly.
// From 120 the target is 170, which takes 50 steps.
engine::Routine MenuUI::CountGems() {
    auto* profile = Ravlune::Components::Profile::Current();
    if (!profile) co_return;
    // Set before the first wait, so that OnDisable can finish the payment from then on.
    counting_ = true;
    if (SfxController* sfx = AudioController::CurrentSfx()) sfx->Play("fx-several-coins");
    countTarget_ = profile->Gem + kRewardGems;
    while (profile->Gem < countTarget_) {
        co_await engine::WaitForFixedUpdate();
        // The profile lives on the persistent root, which outlasts this routine.
        profile = Ravlune::Components::Profile::Current();
        if (!profile) co_return;
        ++profile->Gem;
        // The coin sound plays on even totals only, which is 25 times over 50 gems.
        if (profile->Gem % 2 == 0)
            if (SfxController* sfx = AudioController::CurrentSfx()) sfx->Play("fx-single-coin");
    }
    // Cleared before saving, since the whole reward is now in the profile and OnDisable has
    // nothing left to add.
    counting_ = false;
    SaveProfile(profile);
}
