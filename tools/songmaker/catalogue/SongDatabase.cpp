/*
 * Turns song plans into the text of the song table: a header line, then one row per plan, sorted
 * by order. Rows are joined without escaping and do not check their fields, so CheckDatabaseFields
 * has to pass for each plan first.
 */
#include "catalogue/SongDatabase.h"

#include <algorithm>

namespace songmaker {
namespace {

bool FitForTable(const std::string& value) {
    if (value.empty()) return false;
    // With no quoting, a comma would shift the later columns and a line break would split the row.
    if (value.find_first_of(",\n\r") != std::string::npos) return false;
    return value.front() != '"' && value.back() != '"';
}

// File stems become local file names and server paths: keep them to a plain portable alphabet.
bool PlainStem(const std::string& value) {
    return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

}  // namespace

std::string CheckDatabaseFields(const SongPlan& p) {
    for (const std::string* field : {&p.id, &p.title, &p.artist, &p.sceneName})
        if (!FitForTable(*field))
            return p.id + ": field \"" + *field + "\" cannot be stored in the song table";
    if (!PlainStem(p.fileName))
        return p.id + ": file name \"" + p.fileName + "\" must be lower-case letters, digits, - or _";
    return {};
}

// The columns must stay in the order of kDatabaseHeader.
std::string DatabaseRow(const SongPlan& p) {
    return p.id + "," + p.title + "," + p.artist + "," + p.fileName + ",.mp3," + p.sceneName + "," +
           p.NameOnCloud() + "," + std::to_string(p.cost) + "," + std::to_string(p.unlockType) + "," +
           std::to_string(p.order) + "," + std::to_string(p.isHard) + "," + std::to_string(p.progression);
}

std::string DatabaseText(const std::vector<SongPlan>& plans) {
    std::vector<const SongPlan*> sorted;
    for (const SongPlan& p : plans) sorted.push_back(&p);
    // Stable, so plans with an equal order keep their input sequence and the text stays the same
    // from run to run.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SongPlan* a, const SongPlan* b) { return a->order < b->order; });
    std::string text = std::string(kDatabaseHeader) + "\n";
    for (const SongPlan* p : sorted) text += DatabaseRow(*p) + "\n";
    return text;
}

}  // namespace songmaker
