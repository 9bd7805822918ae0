/*
 * Builds the list of songs on the first call to Songs and hands out the same vector afterwards, so
 * files are read once per program. Each database row gives the texts, its chart the Easy note
 * times and its MP3 the length. An unreadable table gives an empty list.
 */
#include "ShippedSongs.h"

#include "chart/NoteGeneration.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/core/Resources.h"
#include "songs/CSVParser.h"

namespace {

std::string AssetPath(const Song& s, const char* ext) {
    return s.cloud == "local" ? std::string(RAVLUNE_RESOURCE_DIR) + "/Audio/Songs/" + s.fileName + ext
                              : std::string(RAVLUNE_CONTENT_DIR) + "/Quenby/" + s.cloud + ext;
}

}  // namespace

const std::vector<Song>& Songs() {
    static const std::vector<Song> songs = [] {
        std::vector<Song> out;
        auto table = CSVParser::ToTable(
            engine::ReadTextFile(RAVLUNE_RESOURCE_DIR "/GameDatabase/SongCSVDatabase.csv"), false, false);
        if (!table) return out;
        for (const auto& row : *table) {
            if (row.size() < 12) continue;
            // The values follow the field order of Song: id, fileName, scene, cloud.
            Song s{row[0], row[3], row[5], row[6], {}, 0};
            // A song whose chart cannot be read stays in the list with no notes; likewise a failed
            // decode leaves its length at 0.
            if (auto bytes = engine::ReadBinaryFile(AssetPath(s, ".bin")))
                Lumetra::ContentReader::NoteGeneration::GetNotes(
                    *bytes, Lumetra::ContentReader::NoteTab::Easy,
                    [&](std::vector<Lumetra::ContentReader::NoteData> notes, float) {
                        for (const auto& n : notes) s.easy.push_back(n.timeAppear);
                    },
                    [](std::string) {});
            if (auto clip = engine::audio::DecodeMp3File(AssetPath(s, ".mp3")); clip.Ok())
                s.length = clip.clip->Length();
            out.push_back(std::move(s));
        }
        return out;
    }();
    return songs;
}
