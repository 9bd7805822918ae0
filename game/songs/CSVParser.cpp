/*
 * Cuts text into rows at line feeds and each row into cells at commas, with one splitter serving
 * both levels. The pieces are views into the caller's string; only the cells of kept rows are
 * copied, after their quotes are stripped, so the returned table owns its text.
 */
#include "songs/CSVParser.h"

#include <string_view>

#include "engine/core/Log.h"

namespace {

// The result always has at least one part: empty text gives one empty part, "a,,b" gives "a", ""
// and "b", and a trailing separator adds an empty part at the end.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool IsBlank(std::string_view s) {
    for (char c : s)
        if (!(c == ' ' || (c >= '\t' && c <= '\r'))) return false;
    return true;
}

std::string_view TrimQuotes(std::string_view s) {
    while (!s.empty() && s.front() == '"') s.remove_prefix(1);
    while (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<CSVParser::Table> CSVParser::ToTable(const std::optional<std::string>& csv, bool keepTitleRow,
                                                   bool, std::vector<std::size_t>* lineNumbers) {
    if (lineNumbers) lineNumbers->clear();
    if (!csv) {
        engine::log::Error("[CSV parser] Invalid CSV");
        return std::nullopt;
    }
    std::vector<std::string_view> lines = Split(*csv, '\n');
    Table table;
    for (std::size_t i = keepTitleRow ? 0 : 1; i < lines.size(); ++i) {
        std::vector<std::string_view> cells = Split(lines[i], ',');
        // Only a line without a comma can be blank. The "\r" left by a CRLF ending counts as white
        // space, while ",," is kept as a row of three empty cells.
        if (cells.size() == 1 && IsBlank(cells[0])) continue;
        Row row;
        row.reserve(cells.size());
        std::string logged;
        for (std::string_view cell : cells) {
            row.emplace_back(TrimQuotes(cell));
            logged += row.back();
            logged += '|';
        }
        engine::log::Debug(logged);
        table.push_back(std::move(row));
        // i counts skipped lines too, so a row that follows the title and one blank line reports
        // 3.
        if (lineNumbers) lineNumbers->push_back(i + 1);
    }
    return table;
}
