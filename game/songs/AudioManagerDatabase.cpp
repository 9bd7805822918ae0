// The song database: reading it at start-up, and the authoring export that writes it back.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "songs/AudioManager.h"
#include "songs/CSVParser.h"

namespace {

// The extensions Resources::LoadText tries, in its order: the file it would read is the one read here.
const std::initializer_list<std::string_view> kTextExtensions{".txt", ".csv", ".json", ".bytes"};
// Far above any song list; a file this large is not a song list.
constexpr std::uint64_t kMaxDatabaseBytes = 16u << 20;

std::string Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r'))) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || (s.back() >= '\t' && s.back() <= '\r'))) s.remove_suffix(1);
    return std::string(s);
}

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The header names the twelve columns in their order (case and white space aside).
bool IsHeader(const CSVParser::Row& row) {
    if (row.size() != static_cast<std::size_t>(SongData::kColumns)) return false;
    for (std::size_t i = 0; i < row.size(); ++i)
        if (!SameLetters(Trimmed(row[i]), SongData::kColumnNames[i])) return false;
    return true;
}

// "column 8 "cost": ", or nothing when the problem is the row as a whole.
std::string Column(int column) {
    if (column < 0) return {};
    return "column " + std::to_string(column + 1) + " \"" +
           SongData::kColumnNames[static_cast<std::size_t>(column)] + "\": ";
}

std::string Line(std::size_t line, const CSVParser::Row& row) {
    std::string where = "line " + std::to_string(line);
    if (!row.empty() && !Trimmed(row[0]).empty()) where += " (song " + row[0] + ")";
    return where;
}

}  // namespace

bool AudioManager::ImportDatabase() {
    Songs.clear();
    const std::string name = kDatabaseResource;
    const std::string path = engine::Resources::Resolve(name, kTextExtensions);
    if (path.empty()) {
        engine::log::Error("[CSV parser] Invalid CSV: the song database " + name +
                           " is missing (no such file in " + engine::Resources::Root() + ")");
        return false;
    }
    std::string error;
    std::optional<std::string> text = engine::ReadRegularFile(path, kMaxDatabaseBytes, &error);
    if (!text) {
        engine::log::Error("[CSV parser] Invalid CSV: the song database cannot be read: " + error);
        return false;
    }
    // Line 1 is kept and looked at: a file without the header would otherwise lose its first song.
    std::vector<std::size_t> lines;
    std::optional<CSVParser::Table> table = CSVParser::ToTable(text, true, false, &lines);
    if (!table) return false;
    bool allGood = true;
    for (std::size_t i = 0; i < table->size(); ++i) {
        const CSVParser::Row& row = (*table)[i];
        const bool firstLine = i == 0;
        if (firstLine && IsHeader(row)) continue;
        auto song = std::make_shared<SongData>();
        SongData::RowProblem problem;
        bool imported = song->Import(row, &problem);
        if (firstLine && !imported) {
            // Neither the header nor a song: most likely a header with other column names, so it
            // is passed over as the header; the log shows it in case it was a broken first song.
            engine::log::Warning("[CSV parser] " + name + " " + Line(lines[i], {}) +
                                 " is neither the expected header (" + kExportHeader + ") nor a song (" +
                                 Column(problem.column) + problem.what + "); it is skipped as the header");
            allGood = false;
            continue;
        }
        if (firstLine)
            engine::log::Warning("[CSV parser] " + name + " has no header line; " + Line(lines[i], row) +
                                 " is read as a song");
        if (imported) {
            if (std::optional<SongData::RowProblem> impossible = song->ImpossibleValue()) {
                problem = *impossible;
                imported = false;
            }
        }
        if (!imported) {
            engine::log::Error("Invalid CSV: " + name + " " + Line(lines[i], row) + ", " +
                               Column(problem.column) + problem.what + "; the row is skipped");
            allGood = false;
            continue;
        }
        Songs.push_back(std::move(song));
    }
    return allGood;
}

void AudioManager::ExportCSV() { ExportCSV(kExportPath); }

bool AudioManager::ExportCSV(const std::string& path, std::string* error) const {
    std::ostringstream out;
    out << kExportHeader << '\n';
    for (const auto& s : Songs) {
        out << s->ID << ',' << s->Name << ',' << s->Artist << ',' << s->FileName << ',' << s->FileExtension
            << ',' << s->SceneName << ',' << s->NameOnCloud << ',' << s->Cost << ','
            << static_cast<std::int32_t>(s->Status) << ',' << s->Difficulty << ',' << (s->IsHard ? "1" : "0")
            << ',' << s->ProgressionRequirement << '\n';
    }
    return engine::WriteFileAtomically(path, out.str(), error, false);
}
