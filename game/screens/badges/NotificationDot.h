#pragma once
// The shop badge: a dot with the number of shop items the player could get right now (items
// unlocked by an ad, and gem items the player can afford), "10+" above ten, hidden at zero.
// Put it on a child object of a shop button or tab with a UIImage (the dot) and a child UIText
// (the number, `quantity`); `Storage` says what it counts. Badges recount when enabled and when
// the shop calls UpdateStorages after an item is obtained.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "meta/shop/Skin.h"

enum class ItemStorages : std::int32_t { ThemeShop = 0, SkinShop = 1, Shop = 2 };

template <>
struct engine::EnumNames<ItemStorages> {
    static std::span<const std::pair<std::string_view, int>> Get();
};

class NotificationDot : public engine::Component {
    ENGINE_COMPONENT(NotificationDot)
public:
    ItemStorages Storage = ItemStorages::Shop;
    std::int32_t counter = 0;
    engine::Ref<engine::UIImage> image;    // the dot: the badge's own image
    engine::Ref<engine::UIText> quantity;  // the number

    static void DeclareFields(engine::FieldList<NotificationDot>& f);
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Recounts every live badge whose Storage is `type`.
    static void UpdateStorages(ItemStorages type);
    // Recounts this badge for `storage` from the shop catalogue and the profile's gems.
    void UpdateCounter(ItemStorages storage);
    // Sets the counter for `storage` from the two counts and shows or hides the dot.
    void ShowCount(ItemStorages storage, std::int32_t skins, std::int32_t themes);

    // Items obtainable with `gems`: ad-locked ones, and gem-locked ones costing at most `gems`.
    static std::int32_t CountObtainable(const std::vector<Skin>& items, std::int32_t gems);
    // "10+" above ten, else the number.
    static std::string Label(std::int32_t count);

    static const std::vector<NotificationDot*>& Management() { return management; }

private:
    static inline std::vector<NotificationDot*> management;
};
