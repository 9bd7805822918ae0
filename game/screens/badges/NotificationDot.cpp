/*
 * Counts the shop items a player could get now and shows the number on a badge. Awake puts the
 * badge in the shared list `management` and OnDestroy takes it out, so UpdateStorages can reach
 * live badges without searching the scene. OnEnable and UpdateStorages both lead to UpdateCounter,
 * which reads the shop and the profile and hands two plain counts to ShowCount for display.
 */
#include "screens/badges/NotificationDot.h"

#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "meta/components/ProfileComponent.h"
#include "meta/components/ShopManagerComponent.h"

ENGINE_REGISTER_COMPONENT(NotificationDot)

std::span<const std::pair<std::string_view, int>> engine::EnumNames<ItemStorages>::Get() {
    // Static because the returned span only points at the array, and a local one would be gone on
    // return. The numbers must match the values of ItemStorages.
    static const std::array<std::pair<std::string_view, int>, 3> names = {
        {{"ThemeShop", 0}, {"SkinShop", 1}, {"Shop", 2}}};
    return names;
}

void NotificationDot::DeclareFields(engine::FieldList<NotificationDot>& f) {
    f.Add("Storage", &NotificationDot::Storage).Add("quantity", &NotificationDot::quantity);
}

void NotificationDot::Awake() {
    image = GetComponent<engine::UIImage>();
    management.push_back(this);
}

void NotificationDot::OnEnable() { UpdateCounter(Storage); }

void NotificationDot::OnDestroy() { std::erase(management, this); }

void NotificationDot::UpdateStorages(ItemStorages type) {
    const auto badges = management;  // a recount never adds or removes badges, but stay safe
    for (NotificationDot* badge : badges)
        if (badge->Storage == type) badge->UpdateCounter(type);
}

// Each item is held against the full balance on its own: with 100 gems, two items at 80 count as
// 2, though buying one leaves too few for the other.
std::int32_t NotificationDot::CountObtainable(const std::vector<Skin>& items, std::int32_t gems) {
    std::int32_t count = 0;
    for (const Skin& item : items)
        if (item.Status == SongStates::LockedByAds ||
            (item.Status == SongStates::LockedByGems && gems >= item.Cost))
            ++count;
    return count;
}

std::string NotificationDot::Label(std::int32_t count) { return count > 10 ? "10+" : std::to_string(count); }

void NotificationDot::UpdateCounter(ItemStorages storage) {
    auto* shop = Ravlune::Components::ShopManager::Current();
    auto* profile = Ravlune::Components::Profile::Current();
    // Without a profile the balance is 0, so ad-locked items still count; without a shop both
    // counts are 0.
    const std::int32_t gems = profile ? profile->Gem : 0;
    const std::int32_t skins = shop ? CountObtainable(shop->skins, gems) : 0;
    const std::int32_t themes = shop ? CountObtainable(shop->themes, gems) : 0;
    ShowCount(storage, skins, themes);
}

void NotificationDot::ShowCount(ItemStorages storage, std::int32_t skins, std::int32_t themes) {
    switch (storage) {
        case ItemStorages::ThemeShop:
            counter = themes;
            break;
        case ItemStorages::SkinShop:
            counter = skins;
            break;
        case ItemStorages::Shop:
            counter = skins + themes;
            break;
        default:
            break;  // any other value leaves the count as it was
    }
    const bool show = counter != 0;
    if (image) image->SetEnabled(show);
    if (quantity) {
        quantity->SetEnabled(show);
        quantity->text = Label(counter);
    }
}
