#pragma once
// One song of the song database, and how one table row becomes one.
#include <cstdint>
#include <string>
#include <vector>

#include "meta/shop/SongStates.h"

class SongData {
public:
    // Columns of a database row, in file order.
    static constexpr int kColumns = 12;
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

    // Fills the record from one row. False (and the error "Invalid CSV" logged) when the row has
    // too few cells or a number does not parse; fields assigned before the failure keep their values.
    bool Import(const std::vector<std::string>& dataRow);

    bool IsLocal() const { return NameOnCloud == kLocal; }
    // The local audio file's name: FileName + FileExtension.
    std::string AudioFileName() const { return FileName + FileExtension; }
};

// A decimal 32-bit integer with an optional sign and surrounding white space (so "12\r" reads as 12).
bool ParseInt32(const std::string& text, std::int32_t& value);
