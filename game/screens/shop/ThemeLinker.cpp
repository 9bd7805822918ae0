/*
 * Keeps one shared list of the theme items, so that a single call can refresh them all. An item
 * joins in Start, before it binds, and OnDestroy takes it out along with dead references.
 */
#include "screens/shop/ThemeLinker.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(ThemeLinker)

void ThemeLinker::DeclareFields(engine::FieldList<ThemeLinker>& f) {
    f.Inherit<ShopItemLinker>()
        .Add("ThemeID", &ThemeLinker::ThemeID)
        .Add("ThemeName", &ThemeLinker::ThemeName)
        .Add("Mark", &ThemeLinker::Mark);
}

void ThemeLinker::Start() {
    Linkers.emplace_back(this);
    Bind();
}

void ThemeLinker::OnDestroy() {
    std::erase_if(Linkers, [this](const engine::Ref<ThemeLinker>& r) { return !r || r.Get() == this; });
}

void ThemeLinker::SetTheme() { ShopActions::Choose(IDTypes::Theme, ThemeID); }

void ThemeLinker::ShowMark(bool shown) {
    if (Mark) Mark->SetActive(shown);
}

void ThemeLinker::UpdateAll() {
    // Walks a copy, so the loop stays valid if a refresh changes the list.
    for (auto& r : std::vector<engine::Ref<ThemeLinker>>(Linkers))
        if (ThemeLinker* l = r.Get()) l->UpdateVisual();
}
