#pragma once
// The song database table the game reads at start-up (12 comma-separated columns, no quoting),
// written from the song plans so the table and the files it names cannot drift apart.
#include <string>
#include <vector>

#include "compose/SongPlan.h"

namespace songmaker {

inline constexpr const char* kDatabaseHeader =
    "song-id,name,artist,filename,file-extension,scene-name,name-on-cloud,cost,unlock-type,order,is-hard,"
    "progression";

// Empty when every text field is fit for the table; else what is wrong with which song.
std::string CheckDatabaseFields(const SongPlan& plan);

std::string DatabaseRow(const SongPlan& plan);
std::string DatabaseText(const std::vector<SongPlan>& plans);

}  // namespace songmaker
