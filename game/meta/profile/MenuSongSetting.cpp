/*
 * An unset variable comes back from getenv as null, and the null test then selects the built-in
 * song.
 */
#include "meta/profile/MenuSongSetting.h"

#include <cstdlib>

std::string MenuSongIdFrom(const char* overrideValue) {
    if (overrideValue && *overrideValue) return overrideValue;
    return std::string(DEFAULT_MENU_SONG_ID);
}

std::string MenuSongIdFromEnvironment() { return MenuSongIdFrom(std::getenv(DEFAULT_MENU_SONG_SETTING)); }
