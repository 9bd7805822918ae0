#pragma once
// Reads a comma-separated text table. There is no quoting: every comma separates cells, and double
// quotes around a cell are stripped.
#include <optional>
#include <string>
#include <vector>

class CSVParser {
public:
    using Row = std::vector<std::string>;
    using Table = std::vector<Row>;

    // Rows of `csv` split at line feeds (carriage returns stay in the cells), without the title row
    // unless `keepTitleRow`; blank lines are skipped. `quote` has no effect. Nothing (and the error
    // "[CSV parser] Invalid CSV" logged) when there is no text to read.
    // `lines`, when given, receives each row's line number in the text (1 is the first line), so
    // that a reader can say where a bad row is even though blank lines were skipped.
    static std::optional<Table> ToTable(const std::optional<std::string>& csv, bool keepTitleRow, bool quote,
                                        std::vector<std::size_t>* lines = nullptr);
};
