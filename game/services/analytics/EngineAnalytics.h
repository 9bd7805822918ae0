#pragma once
// The engine's own analytics: custom events with a dictionary, always on (they do not wait for
// the dependency check), written as JSON lines to "engine-analytics.jsonl" in the data folder.
#include <string>

#include "services/ServiceInterfaces.h"

namespace Talmer::Services {

class EngineAnalytics {
public:
    // False when the event could not be stored (the reason is logged).
    static bool CustomEvent(const std::string& eventName,
                            const Lumetra::Quillon::Core::AnalyticsParams& data);

    // "GameOver_V1": stars by progress (99 -> 3, 66 -> 2, 30 -> 1, else 0), the lives left and
    // whether the run was revived.
    static bool GameOver(const std::string& levelName, float gameProgress, int remainingLives,
                         bool usedRevive);
    static int StarsFor(float gameProgress);

    static constexpr const char* kFileName = "engine-analytics.jsonl";
};

}  // namespace Talmer::Services
