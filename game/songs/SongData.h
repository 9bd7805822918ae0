#pragma once
// One song of the song database, and how one table row becomes one.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "meta/shop/SongStates.h"

class SongData {
public:
    // Columns of a database row, in file order, by the names the header line gives them.
    static constexpr int kColumns = 12;
    static constexpr std::array<const char*, kColumns> kColumnNames{
        "song-id",       "name", "artist",      "filename", "file-extension", "scene-name",
        "name-on-cloud", "cost", "unlock-type", "order",    "is-hard",        "progression"};

    // What is wrong with a row: the column (0-based; -1 when it is the row as a whole) and why.
    struct RowProblem {
        int column = -1;
        std::string what;
    };
    static constexpr const char* kLocal = "local";

    std::string ID;
    std::string Name;
    std::string Artist;
    std::string FileName;  // stem of the local files; must not contain a dot
    std::string FileExtension = ".mp3";
    std::string SceneName;
    std::string NameOnCloud = kLocal;  // "local": never downloaded
    std::int32_t Stars = 0;            // best stars, copied from the profile on each refresh
    std::int32_t Cost = 0;
    SongStates Status = SongStates::LockedByAds;
    SongStates Source = SongStates::LockedByAds;  // Status before the latest refresh
    std::int32_t Difficulty = 0;                  // sort key of the list
    bool EndlessUnlocked = false;
    bool IsHard = false;
    std::int32_t ProgressionRequirement = 0;

    // Fills the record from one row. False when the row has too few cells or a number does not
    // parse; fields assigned before the failure keep their values. The failure is described in
    // `problem` when one is given, else the error "Invalid CSV" is logged.
    bool Import(const std::vector<std::string>& dataRow, RowProblem* problem = nullptr);

    // The first value that no song can have (an empty id, a negative cost, an unlock type that
    // names no lock state); nothing when the record is sound. Import reads any number, so a
    // table's reader asks this before it keeps a song.
    std::optional<RowProblem> ImpossibleValue() const;

    bool IsLocal() const { return NameOnCloud == kLocal; }
    // The local audio file's name: FileName + FileExtension.
    std::string AudioFileName() const { return FileName + FileExtension; }
};

// A decimal 32-bit integer with an optional sign and surrounding white space (so "12\r" reads as 12).
bool ParseInt32(const std::string& text, std::int32_t& value);
