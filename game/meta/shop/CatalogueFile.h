#pragma once
// The shop catalogue is content: resources/Shop/catalogue.json lists the skins and the themes, in
// shop order, each as {"ID", "Name", "Avatar", "Cost", "Status", "Template"} (the status by name,
// "LockedByGems", or by number). docs/adding-a-skin.md explains how to add an item.
#include <string>
#include <string_view>

#include "meta/shop/ShopManager.h"

// The resource name of the catalogue the game ships.
inline constexpr std::string_view CATALOGUE_RESOURCE = "Shop/catalogue";

// Fills `shop.skins` and `shop.themes` from the text of a catalogue file; call before
// shop.Awake(). A file that is not a catalogue leaves `shop` as it was and says why in `error`
// (naming the item and the member), so a broken edit never reaches the player half-read.
bool ReadCatalogue(std::string_view json, ShopManager& shop, std::string* error);

// Reads the shipped catalogue through the resource loader (its root must be set).
bool LoadShippedCatalogue(ShopManager& shop, std::string* error = nullptr);
