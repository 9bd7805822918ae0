/*
 * Keeps a static list of the skin items so that a change to one can refresh them all; the buttons
 * and visuals come from ShopItemLinker.
 */
#include "screens/shop/SkinLinker.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(SkinLinker)

void SkinLinker::DeclareFields(engine::FieldList<SkinLinker>& f) {
    f.Inherit<ShopItemLinker>().Add("SkinID", &SkinLinker::SkinID).Add("SkinName", &SkinLinker::SkinName);
}

void SkinLinker::Start() {
    Linkers.emplace_back(this);
    Bind();
}

void SkinLinker::OnDestroy() {
    std::erase_if(Linkers, [this](const engine::Ref<SkinLinker>& r) { return !r || r.Get() == this; });
}

void SkinLinker::Equip() { ShopActions::Choose(IDTypes::Skin, SkinID); }

void SkinLinker::UpdateAll() {
    // Runs over a copy, so a change to Linkers during a refresh cannot break the loop.
    for (auto& r : std::vector<engine::Ref<SkinLinker>>(Linkers))
        if (SkinLinker* l = r.Get()) l->UpdateVisual();
}
