// The song database: reading it at start-up, and the authoring export that writes it back.
#include <fstream>
#include <sstream>

#include "engine/core/Resources.h"
#include "songs/AudioManager.h"
#include "songs/CSVParser.h"

bool AudioManager::ImportDatabase() {
    Songs.clear();
    std::optional<CSVParser::Table> table =
        CSVParser::ToTable(engine::Resources::LoadText(kDatabaseResource), false, false);
    if (!table) return false;  // nothing to read: the list stays empty
    for (const CSVParser::Row& row : *table) {
        auto song = std::make_shared<SongData>();
        if (!song->Import(row)) return false;  // the songs before the bad row stay
        Songs.push_back(std::move(song));
    }
    return true;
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
