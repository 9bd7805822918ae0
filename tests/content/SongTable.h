#pragma once
// A reader of the song database written for the content check, independent of the game's own:
// 12 comma-separated columns, header line first, no quoting.
#include <ostream>
#include <string>
#include <vector>

struct SongRow {
    std::string id, name, artist, fileName, fileExtension, sceneName, nameOnCloud;
    int cost = 0, unlockType = 0, order = 0, isHard = 0, progression = 0;
    bool IsLocal() const { return nameOnCloud == "local"; }
};

// GoogleTest names a failing row by its id.
inline void PrintTo(const SongRow& row, std::ostream* os) { *os << row.id; }

struct SongTable {
    std::string header;
    std::vector<SongRow> rows;
    std::string error;  // empty when every line read
};

SongTable ParseSongTable(const std::string& text);
std::string ReadText(const std::string& path);
