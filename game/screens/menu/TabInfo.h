#pragma once
// One tab toggle of the menu: switching it on shows its tab.
#include "engine/core/World.h"

class MenuUI;

class TabInfo : public engine::Component {
    ENGINE_COMPONENT(TabInfo)
public:
    int Index = 0;
    engine::Ref<::MenuUI> MenuUI;

    static void DeclareFields(engine::FieldList<TabInfo>& f);
    void Start() override;
    void Toggle(bool isOn);
};
