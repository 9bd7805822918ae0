/*
 * Turns one row of text cells into a song record in two stages. Import converts the cells by
 * position and checks only that the numbers parse; ImpossibleValue then judges the converted
 * values, so a reader needs both, in that order, before it keeps a song. Each stops at the first
 * problem it finds.
 */
#include "songs/SongData.h"

#include <charconv>
#include <string_view>

#include "engine/core/Log.h"

namespace {
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

// Leaves value untouched whenever it returns false. White space is trimmed only outside the sign,
// so " -5 " reads as -5 while "- 5" is refused.
bool ParseInt32(const std::string& text, std::int32_t& value) {
    std::string_view s(text);
    while (!s.empty() && IsWhiteSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsWhiteSpace(s.back())) s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    // Digits only: from_chars would accept a second sign.
    for (char c : s)
        if (c < '0' || c > '9') return false;
    // The magnitude is built in 64 bits and checked after each digit, so a long run of digits is
    // refused before it can overflow. 2147483648 is let through at this point because its negative
    // is the smallest 32-bit value; the check after the sign is applied refuses it as a positive
    // number.
    std::int64_t magnitude = 0;
    for (char c : s) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483648LL) return false;
    }
    std::int64_t v = negative ? -magnitude : magnitude;
    if (v > 2147483647LL) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

bool SongData::Import(const std::vector<std::string>& dataRow, RowProblem* problem) {
    auto invalid = [problem](int column, std::string what) {
        if (problem)
            *problem = {column, std::move(what)};
        else
            engine::log::Error("Invalid CSV");
        return false;
    };
    // Guards the fixed indexes below. Cells beyond the twelfth are accepted and ignored.
    if (dataRow.size() < static_cast<std::size_t>(kColumns))
        return invalid(
            -1, std::to_string(dataRow.size()) + " cells, " + std::to_string(kColumns) + " are needed");
    ID = dataRow[0];
    Name = dataRow[1];
    Artist = dataRow[2];
    FileName = dataRow[3];
    FileExtension = dataRow[4];
    SceneName = dataRow[5];
    NameOnCloud = dataRow[6];
    auto number = [&](int column, std::int32_t& out) {
        if (ParseInt32(dataRow[static_cast<std::size_t>(column)], out)) return true;
        return invalid(column,
                       "\"" + dataRow[static_cast<std::size_t>(column)] + "\" is not a 32-bit whole number");
    };
    std::int32_t n = 0;
    if (!number(7, Cost)) return false;
    if (!number(8, n)) return false;
    // The cast takes any number that parsed, so Status may match no enumerator until
    // ImpossibleValue has looked at it.
    Status = static_cast<SongStates>(n);
    if (!number(9, Difficulty)) return false;
    if (!number(10, n)) return false;
    // Only 1 means hard; 0, 2 and -1 all read as false without a problem being reported.
    IsHard = n == 1;
    return number(11, ProgressionRequirement);
}

std::optional<SongData::RowProblem> SongData::ImpossibleValue() const {
    // Stays true for an empty ID, where the loop never runs, and for one made only of white space.
    bool blankId = true;
    for (char c : ID) blankId = blankId && IsWhiteSpace(c);
    if (blankId) return RowProblem{0, "the song has no id"};
    if (Cost < 0) return RowProblem{7, "a cost of " + std::to_string(Cost) + " gems is negative"};
    switch (Status) {
        case SongStates::LockedByAds:
        case SongStates::LockedByGems:
        case SongStates::Unlocked:
        case SongStates::Hidden:
            break;
        default:
            return RowProblem{8, std::to_string(static_cast<std::int32_t>(Status)) +
                                     " names no lock state (0 locked by ads, 1 locked by gems, 2 unlocked, "
                                     "100 hidden)"};
    }
    return std::nullopt;
}
