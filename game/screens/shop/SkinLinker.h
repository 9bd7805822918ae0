#pragma once
// One skin of the shop's skin tab. The screen sets SkinID when it creates the item; the item looks
// its entry up when it starts and keeps itself in `Linkers` while it lives.
#include <vector>

#include "screens/shop/ShopItemLinker.h"

class SkinLinker : public ShopItemLinker {
    ENGINE_COMPONENT(SkinLinker)
public:
    std::string SkinID;
    engine::Ref<engine::UIText> SkinName;

    static inline std::vector<engine::Ref<SkinLinker>> Linkers;

    static void DeclareFields(engine::FieldList<SkinLinker>& f);
    void Start() override;
    void OnDestroy() override;

    // Puts this skin in use; the avatar wears it from the next run on.
    void Equip();
    // Refreshes every live skin item.
    static void UpdateAll();

protected:
    IDTypes Kind() const override { return IDTypes::Skin; }
    const std::string& ItemID() const override { return SkinID; }
    engine::UIText* NameLabel() const override { return SkinName.Get(); }
};
