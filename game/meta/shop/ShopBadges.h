#pragma once
// The shop's counter badges (a dot with a number on shop buttons and tabs) count what the player
// could obtain now. They listen here; the shop screens name the kind whose count may have changed
// after an item is obtained, and every badge of that kind recounts.
#include <cstdint>
#include <functional>

enum class ItemStorages : std::int32_t {
    ThemeShop = 0,
    SkinShop = 1,
    Shop = 2,
};

namespace ShopBadges {
using Listener = std::function<void(ItemStorages)>;
// A badge listens while it lives; the token forgets it.
int Listen(Listener listener);
void Forget(int token);
// Tells every listener that the count of `type` may have changed.
void UpdateStorages(ItemStorages type);
}  // namespace ShopBadges
