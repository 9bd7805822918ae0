#pragma once
// The levels made from the player's own songs, kept in the data folder by the content of the audio
// file (the SHA-256 of its bytes), so the same song imported again, under any name or folder,
// starts without a new analysis. An entry made by another version of the analysis or the level
// generator is not used: each entry records a fingerprint of both.
#include <optional>
#include <string>
#include <vector>

#include "audioanalysis/AnalysisSettings.h"
#include "chart/NoteData.h"

namespace Ravlune::OwnSongs {

struct AnalysedLevel {
    std::vector<Lumetra::ContentReader::NoteData> notes;
    float tempo = 0;  // the analysis' estimate, 0 when it found none
};

class AnalysedLevelCache {
public:
    // `folder` holds one file per song, `<key>.json`; it is made on the first store.
    explicit AnalysedLevelCache(std::string folder);
    // The cache of the running game: "OwnSongLevels" in the data folder.
    static AnalysedLevelCache InDataFolder();

    // The key of an audio file: the SHA-256 of its bytes; "" (and `error`) when it cannot be read.
    // Reads the whole file: call it off the main loop.
    static std::string KeyOfFile(const std::string& path, std::string* error = nullptr);
    // A fingerprint of the analysis and the level generator of this build (computed once, by
    // analysing a short made-up signal); an entry carrying another one is stale.
    static const std::string& GeneratorFingerprint();
    // The same for the analysis made with `settings` (GeneratorFingerprint uses the defaults).
    static std::string FingerprintOf(const sdk::audioanalysis::AnalysisSettings& settings);

    // The level stored for `key`, or nothing (none, stale, or damaged: it is then made again).
    std::optional<AnalysedLevel> Find(const std::string& key) const;
    // Stores the level for `key` atomically; false (and `error`) when it could not be written.
    bool Store(const std::string& key, const AnalysedLevel& level, std::string* error = nullptr) const;

    const std::string& Folder() const { return folder_; }

private:
    std::string PathOf(const std::string& key) const;
    std::string folder_;
};

}  // namespace Ravlune::OwnSongs
