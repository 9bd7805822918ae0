#pragma once
// The song the menus play on a first start. A build or a test run can name another song of
// the database through the environment setting RAVLUNE_DEFAULT_MENU_SONG.
#include <string>
#include <string_view>

inline constexpr std::string_view DEFAULT_MENU_SONG_ID = "sg01-firstlight";
inline constexpr const char* DEFAULT_MENU_SONG_SETTING = "RAVLUNE_DEFAULT_MENU_SONG";

// `overrideValue` when it is set and not empty, else DEFAULT_MENU_SONG_ID.
std::string MenuSongIdFrom(const char* overrideValue);
// The same, with the override read from the environment setting.
std::string MenuSongIdFromEnvironment();
