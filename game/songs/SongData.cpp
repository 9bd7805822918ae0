#include "songs/SongData.h"

#include <charconv>
#include <string_view>

#include "engine/core/Log.h"

namespace {
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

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

bool SongData::Import(const std::vector<std::string>& dataRow) {
    auto invalid = [] {
        engine::log::Error("Invalid CSV");
        return false;
    };
    if (dataRow.size() < static_cast<std::size_t>(kColumns)) return invalid();
    ID = dataRow[0];
    Name = dataRow[1];
    Artist = dataRow[2];
    FileName = dataRow[3];
    FileExtension = dataRow[4];
    SceneName = dataRow[5];
    NameOnCloud = dataRow[6];
    std::int32_t n = 0;
    if (!ParseInt32(dataRow[7], Cost)) return invalid();
    // Any number is accepted; one that names no state behaves as none of them.
    if (!ParseInt32(dataRow[8], n)) return invalid();
    Status = static_cast<SongStates>(n);
    if (!ParseInt32(dataRow[9], Difficulty)) return invalid();
    if (!ParseInt32(dataRow[10], n)) return invalid();
    IsHard = n == 1;
    if (!ParseInt32(dataRow[11], ProgressionRequirement)) return invalid();
    return true;
}
