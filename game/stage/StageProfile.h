#pragma once
// What the stage reads of the player's profile: the first-game flag and the chosen skin.
#include <string>

bool StageFirstTime();
std::string StageCurrentSkin();
std::string StageCurrentTheme();
// The template path of a skin or theme id in the shop catalogue ("Skins/sk01-shiningdot"), or empty.
std::string CatalogueTemplate(const std::string& id);
