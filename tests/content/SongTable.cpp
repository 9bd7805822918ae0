/*
 * Reads the song database strictly: lines are split at commas, the last five cells must be whole
 * numbers, and parsing stops at the first bad row with its line number in the error.
 */
#include "SongTable.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const auto comma = line.find(',', start);
        // Without a further comma the count runs past the end and substr clamps it to the rest.
        // Empty cells are kept: "a,,b" gives three.
        cells.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos) return cells;
        start = comma + 1;
    }
}

bool Int(const std::string& cell, int& out) {
    const auto [ptr, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), out);
    // The whole cell must be consumed, so "2x" and an empty cell fail.
    return ec == std::errc() && ptr == cell.data() + cell.size();
}

}  // namespace

SongTable ParseSongTable(const std::string& text) {
    SongTable table;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1) {
            table.header = line;
            continue;
        }
        if (line.empty()) continue;
        const auto c = Split(line);
        SongRow r;
        // The size test comes first, so short rows are never indexed.
        if (c.size() != 12 || !Int(c[7], r.cost) || !Int(c[8], r.unlockType) || !Int(c[9], r.order) ||
            !Int(c[10], r.isHard) || !Int(c[11], r.progression)) {
            table.error = "line " + std::to_string(number) +
                          " is not 12 columns with numbers in the last five: " + line;
            return table;
        }
        r.id = c[0], r.name = c[1], r.artist = c[2], r.fileName = c[3], r.fileExtension = c[4],
        r.sceneName = c[5], r.nameOnCloud = c[6];
        table.rows.push_back(r);
    }
    return table;
}

// A file that cannot be opened reads as empty text.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
