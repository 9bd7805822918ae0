#pragma once
// A small catalogue the game ships with until the authored one replaces it: the two default
// items and a few more, covering every way an item is obtained.
#include "meta/shop/ShopManager.h"

// Fills `shop.skins` and `shop.themes`; call before shop.Awake().
void LoadStarterCatalogue(ShopManager& shop);
