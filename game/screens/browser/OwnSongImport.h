#pragma once
// Importing one of the player's own files, as the music browser does it: the analysis screen is
// told the path and opened over the current screen, and the path joins the profile's own songs
// (saved at once). The autoplay imports through here too, so it meets exactly what a player meets.
#include <string>

namespace Ravlune::OwnSongs {

void ImportSong(const std::string& path);

}  // namespace Ravlune::OwnSongs
