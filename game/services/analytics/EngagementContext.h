#pragma once
// The shared record every song event is filled into, and the parameter name of each field.
#include <cstdint>
#include <string>

namespace Lumetra::Quillon::Core {

enum class EngagementField {
    SongId,
    SongName,
    SongType,
    Level,
    ItemSource,
    Unlock,
    Progress,
    Score,
    PlayTime,
    NoteMidi,
    PlayTimeMidi,
    Currency,
    CurrencyType,
    Challenge,
    Obstacle,
    AbleToContinue,
    NumAccumulate,
    ResponseTime,
};

// "song_id", "type_song", "AbleToContinue", ...
const char* ParameterName(EngagementField field);

class EngagementContext {
public:
    std::string SongId;
    std::string SongName;
    std::string SongType;
    std::string Level;
    std::string ItemSource;
    std::string Unlock;
    std::int32_t Progress = 0;
    std::int32_t Score = 0;
    std::int32_t PlayTime = 0;
    std::int32_t NoteMidi = 0;
    std::int32_t PlayTimeMidi = 0;
    std::int32_t Currency = 0;
    std::string CurrencyType;
    std::string Challenge;
    std::string Obstacle;
    std::string AbleToContinue;
    std::int32_t NumAccumulate = 0;
    std::int32_t ResponseTime = 0;
};

}  // namespace Lumetra::Quillon::Core
