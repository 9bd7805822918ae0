#pragma once
// One theme of the shop's theme tab; as a skin item, plus `Mark` on the theme in use.
#include <vector>

#include "screens/shop/ShopItemLinker.h"

class ThemeLinker : public ShopItemLinker {
    ENGINE_COMPONENT(ThemeLinker)
public:
    std::string ThemeID;
    engine::Ref<engine::UIText> ThemeName;
    engine::Ref<engine::GameObject> Mark;

    static inline std::vector<engine::Ref<ThemeLinker>> Linkers;

    static void DeclareFields(engine::FieldList<ThemeLinker>& f);
    void Start() override;
    void OnDestroy() override;

    // Puts this theme in use and rebuilds the stage's background with it at once.
    void SetTheme();
    // Refreshes every live theme item.
    static void UpdateAll();

protected:
    IDTypes Kind() const override { return IDTypes::Theme; }
    const std::string& ItemID() const override { return ThemeID; }
    engine::UIText* NameLabel() const override { return ThemeName.Get(); }
    void ShowMark(bool shown) override;
};
