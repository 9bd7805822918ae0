/*
 * Connects a tab toggle to the menu: Start installs a change handler, and Toggle clears the
 * sibling toggles, records the tab number and asks the menu to rebuild its list.
 */
#include "screens/menu/TabInfo.h"

#include "engine/graphics/UI.h"
#include "screens/menu/MenuUI.h"

ENGINE_REGISTER_COMPONENT(TabInfo)

void TabInfo::DeclareFields(engine::FieldList<TabInfo>& f) {
    f.Add("Index", &TabInfo::Index).Add("MenuUI", &TabInfo::MenuUI);
}

void TabInfo::Start() {
    auto* toggle = GetComponent<engine::UIToggle>();
    if (!toggle) return;
    engine::Ref<TabInfo> self(this);
    toggle->onValueChanged = [self](bool on) {
        if (TabInfo* t = self.Get()) t->Toggle(on);
    };
}

void TabInfo::Toggle(bool isOn) {
    // Switching off needs no work, as the tab that goes on does it all.
    if (!isOn) return;
    // The other tabs of the group go off, as a toggle group's members do.
    if (engine::Transform* group = transform().parent())
        for (int i = 0; i < group->childCount(); ++i)
            if (engine::Transform* t = group->GetChild(i))
                if (auto* other = t->gameObject()->GetComponent<engine::UIToggle>();
                    other && other->gameObject() != gameObject())
                    other->SetIsOnWithoutNotify(false);
    ::MenuUI::CurrentTabIndex = Index;
    if (::MenuUI* menu = MenuUI.Get()) menu->SwitchTab(Index);
}
