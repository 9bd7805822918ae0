#pragma once
// Services that are plain objects.
#include <cstdint>
#include <string>

#include "services/analytics/EngagmentAnalytics.h"
#include "services/core/ServiceTypes.h"

namespace Lumetra::Quillon::Core {

// The ad context the ad units attach to their events: which song, screen and purpose.
class AdsContext : public ServiceObject {
public:
    std::string SongId;
    std::string SongName;
    std::string Screen;
    std::int32_t Level = 0;
    std::string Type;
};

}  // namespace Lumetra::Quillon::Core
