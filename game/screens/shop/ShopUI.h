#pragma once
// The shop, a scene ("Shop") opened over the main menu: a skin tab and a theme tab, each a list
// with one item per catalogue entry. The menu opens it with
//     engine::SceneManager::LoadSceneAsync("Shop", engine::LoadSceneMode::Additive);
// and hears it close through ShopUI::SubscribeClosed, to show itself again.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"

class ShopUI : public engine::Component {
    ENGINE_COMPONENT(ShopUI)
public:
    // Scene data: the list containers, the item templates, the tab buttons (skins first), the tab
    // panels, the close button and the gem balance.
    engine::Ref<engine::GameObject> ScrollViewContent;
    engine::Ref<engine::GameObject> ScrollViewContentTheme;
    engine::Prefab SkinItem;
    engine::Prefab ThemeItem;
    std::vector<engine::Ref<engine::GameObject>> Tabs;
    engine::Ref<engine::GameObject> skinSpace;
    engine::Ref<engine::GameObject> themeSpace;
    engine::Ref<engine::GameObject> CloseButton;
    engine::Ref<engine::UIText> GemText;
    // How the items are laid out in a container: so many per row, one cell apart (reference units).
    int skinColumns = 2;
    engine::Vec2 skinCell{500, 460};
    int themeColumns = 2;
    engine::Vec2 themeCell{500, 760};
    // The colours of the chosen tab and of the other one.
    engine::Color tabOn{1, 1, 1, 1};
    engine::Color tabOff{1, 1, 1, 0.15f};

    static void DeclareFields(engine::FieldList<ShopUI>& f);

    void Start() override;
    void Update() override;

    // Shows tab `index` (0 skins, 1 themes).
    void SwitchTab(int index);
    int CurrentTab() const { return currentTab_; }
    // Plays the closing animation and, 0.5 s later, unloads the shop and tells the listeners.
    void Close();

    // `callback` runs each time the shop has closed, while `owner` lives.
    static void SubscribeClosed(engine::Ref<engine::Component> owner, std::function<void()> callback);

private:
    void Fill(const engine::Ref<engine::GameObject>& container, const engine::Prefab& item,
              const std::vector<std::string>& ids, bool themes);
    engine::Routine CloseRoutine();

    std::vector<std::function<void()>> actions;  // index 0 shows the skin panel, 1 the theme panel
    int currentTab_ = -1;
    bool closing_ = false;
};
