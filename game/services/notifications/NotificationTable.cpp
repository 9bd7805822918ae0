/*
 * Parses the reminder table line by line into records, turning each bad row into a problem text.
 * Cells splits a row, ParseHours checks the delay, and a set of IDs rejects repeats.
 */
#include "services/notifications/NotificationTable.h"

#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

namespace {

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) {
        // The size test keeps a cell holding a single quote mark from counting as both opening and
        // closing quote.
        if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
            cell = cell.substr(1, cell.size() - 2);
        cells.push_back(cell);
    }
    // getline yields no cell after a final comma, so "a,b," would give two cells instead of three.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

bool ParseHours(const std::string& text, float& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    // The whole cell must be used up, so "1.5h" fails, and so do "inf" and "nan", which from_chars
    // accepts.
    return ec == std::errc() && p == end && std::isfinite(out);
}

}  // namespace

ReminderTable ParseReminderTable(const std::string& csv) {
    ReminderTable table;
    std::set<std::string> seen;
    std::stringstream in(csv);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();  // files saved on Windows
        // Skipped lines are still counted, so the numbers in problems match the file.
        if (lineNo == 1 || line.find_first_not_of(" \t") == std::string::npos) continue;
        const auto cells = Cells(line);
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        if (cells.size() < 8) {
            table.problems.push_back(where + "has " + std::to_string(cells.size()) +
                                     " columns, 8 are needed");
            continue;
        }
        ReminderRecord r{cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6], 0};
        if (!ParseHours(cells[7], r.DelayTime)) {
            table.problems.push_back(where + "the delay \"" + cells[7] + "\" is not a number of hours");
            continue;
        }
        // Checked after the delay, so a row rejected for its delay does not reserve its ID, and a
        // later row may use it.
        if (!seen.insert(r.ID).second) {
            table.problems.push_back(where + "the ID \"" + r.ID + "\" is already taken by an earlier row");
            continue;
        }
        table.records.push_back(std::move(r));
    }
    return table;
}
