#pragma once
// The main menu: plays the background song and shows its title, lists the songs in three tabs (all
// songs, the player's favourites, the player's own songs) and offers 50 gems for a rewarded ad.
#include <functional>
#include <string>
#include <vector>

#include "core/MessageBoxTypes.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "screens/messagebox/AdWaiting.h"
#include "screens/songitem/DataLinker.h"

class MenuUI : public engine::Component {
    ENGINE_COMPONENT(MenuUI)
public:
    static constexpr int kAllTab = 0, kFavoritesTab = 1, kMySongsTab = 2;
    static constexpr int kRewardGems = 50;
    static constexpr const char* kSongItemTag = "Song Item";

    engine::Ref<engine::UIRect> ScrollViewContent;  // parent of the entries
    engine::Ref<engine::UIScrollList> iPadContent;  // the tablet layout's list, or none
    engine::Prefab SongItemTemplate;                // carries a DataLinker
    engine::Prefab PlayMySong;                      // the own-songs entry
    engine::Ref<engine::GameObject> TabGroup;
    engine::Ref<engine::UIText> SongTitle;
    engine::Ref<engine::GameObject> RewardButton;   // asks for the gem reward
    engine::Ref<engine::GameObject> ShopButton;     // opens the shop over the menu
    engine::Ref<engine::GameObject> SettingButton;  // opens the settings over the menu

    // The tab shown: 0 all, 1 favourites, 2 own songs.
    static inline int CurrentTabIndex = 0;

    static void DeclareFields(engine::FieldList<MenuUI>& f);

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Hide();
    static void Show();
    static void OpenShop();
    // Rebuilds the tab shown; nothing when no menu exists.
    static void UpdateCurrentTab();
    // The menu shown last, or null.
    static MenuUI* Instance() { return instance.Get(); }

    void SwitchTab(int index);
    void UpdateTab(const std::vector<std::string>& songList, DataLinker::DataLinkerType type);
    void UpdateAllTab();
    void UpdateFavoriteTab();
    void UpdateMySongsTab();
    // Asks whether to watch an ad for 50 gems.
    void GetRewardedBonus();

    const AdWaiting& Waiting() const { return popup; }
    // True while the reward's gems are being counted in.
    bool CountingGems() const { return counting_; }

private:
    engine::Routine StartRoutine();
    engine::Routine CountGems();
    void OnRewardQuestion(MessageBoxResult result);
    void AddSongItem(const std::string& songId, DataLinker::DataLinkerType type);
    void AddPlayMySong();
    void RebuildLayout();

    static inline engine::Ref<MenuUI> instance;
    std::vector<std::function<void()>> actions;
    AdWaiting popup;
    bool counting_ = false;
    int countTarget_ = 0;
};
