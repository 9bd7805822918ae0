/*
 * Fills the shop with a catalogue written in code, replacing whatever both lists held. The IDs
 * must stay unique across the two lists, because one ID table serves both.
 */
#include "meta/shop/StarterCatalogue.h"

#include "meta/shop/ShopDefaults.h"

void LoadStarterCatalogue(ShopManager& shop) {
    // Values follow the order of Skin's fields: ID, Name, Avatar, Cost, Status, Template. Cost is
    // a gem price only under LockedByGems, so the ad-locked items carry 0 and the hidden one's 500
    // is no price while it stays hidden.
    shop.skins = {
        {std::string(DEFAULT_SKIN_ID), "Shining Dot", "Shop/Skins/sk01-shiningdot", 0, SongStates::Unlocked,
         "Skins/sk01-shiningdot"},
        {"sk02-neonring", "Neon Ring", "Shop/Skins/sk02-neonring", 200, SongStates::LockedByGems,
         "Skins/sk02-neonring"},
        {"sk03-cometstar", "Comet Star", "Shop/Skins/sk03-cometstar", 0, SongStates::LockedByAds,
         "Skins/sk03-cometstar"},
        {"sk04-prism", "Prism", "Shop/Skins/sk04-prism", 500, SongStates::Hidden, "Skins/sk04-prism"},
        {"sk05-emberdiamond", "Ember Diamond", "Shop/Skins/sk05-emberdiamond", 350, SongStates::LockedByGems,
         "Skins/sk05-emberdiamond"},
        {"sk06-frostring", "Frost Ring", "Shop/Skins/sk06-frostring", 0, SongStates::LockedByAds,
         "Skins/sk06-frostring"},
    };
    // The first theme, like the first skin, takes its ID from the shop defaults and starts
    // Unlocked.
    shop.themes = {
        {std::string(DEFAULT_THEME_ID), "Midnight Mountains", "Shop/Themes/tm01-midnightmountains", 0,
         SongStates::Unlocked, "Themes/tm01-midnightmountains"},
        {"tm02-coralreef", "Coral Reef", "Shop/Themes/tm02-coralreef", 300, SongStates::LockedByGems,
         "Themes/tm02-coralreef"},
        {"tm03-aurora", "Aurora", "Shop/Themes/tm03-aurora", 0, SongStates::LockedByAds,
         "Themes/tm03-aurora"},
        {"tm04-paperdunes", "Paper Dunes", "Shop/Themes/tm04-paperdunes", 450, SongStates::LockedByGems,
         "Themes/tm04-paperdunes"},
    };
}
