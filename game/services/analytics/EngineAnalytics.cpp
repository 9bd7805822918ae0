/*
 * Stores custom events through the analytics package, in a file in the game's data folder.
 * GameOver builds its parameters and goes through CustomEvent, which converts the values to the
 * package's types and writes them with the client for the current folder.
 */
#include "services/analytics/EngineAnalytics.h"

#include <memory>

#include "analytics/Analytics.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace Talmer::Services {

namespace {

// One client per data folder (tests and the game may change the folder between runs).
sdk::analytics::Analytics& Client() {
    static std::unique_ptr<sdk::analytics::Analytics> client;
    static std::string folder;
    const std::string& current = engine::Platform::PersistentDataPath();
    // A changed folder replaces the client, so later events go to the new place.
    if (!client || folder != current) {
        sdk::analytics::AnalyticsOptions o;
        o.dataFolder = current;
        o.fileName = EngineAnalytics::kFileName;
        client = std::make_unique<sdk::analytics::Analytics>(std::move(o));
        client->SetAnalyticsCollectionEnabled(true);
        // Recorded last: if creating the client throws, the next call tries again.
        folder = current;
    }
    return *client;
}

}  // namespace

bool EngineAnalytics::CustomEvent(const std::string& eventName,
                                  const Lumetra::Quillon::Core::AnalyticsParams& data) {
    std::vector<sdk::analytics::Parameter> params;
    for (const auto& [key, value] : data) {
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // Chosen at compile time for each type the value can hold. An empty value matches
                // no branch, so its parameter is left out; what is neither text nor floating point
                // goes out as an integer.
                if constexpr (std::is_same_v<V, std::string>)
                    params.push_back(sdk::analytics::Parameter::Text(key, v));
                else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>)
                    params.push_back(sdk::analytics::Parameter::Double(key, v));
                else if constexpr (!std::is_same_v<V, std::monostate>)
                    params.push_back(sdk::analytics::Parameter::Int(key, v));
            },
            value);
    }
    // Client() is inside the try as well, so a failure to open the store is also logged and
    // reported as false.
    try {
        Client().LogEvent(eventName, params);
        return true;
    } catch (const std::exception& e) {
        engine::log::Error(std::string("[EngineAnalytics] ") + eventName + " not stored: " + e.what());
        return false;
    }
}

// The highest limit is tested first and each limit is inclusive: 99 gives 3, 98.9 gives 2, 66
// gives 2, 29.9 gives 0.
int EngineAnalytics::StarsFor(float gameProgress) {
    if (gameProgress >= 99) return 3;
    if (gameProgress >= 66) return 2;
    if (gameProgress >= 30) return 1;
    return 0;
}

bool EngineAnalytics::GameOver(const std::string& levelName, float gameProgress, int remainingLives,
                               bool usedRevive) {
    // The explicit types choose which kind of value is held: 32-bit integers for the counts, and
    // text, not a bare character pointer, for the revive flag.
    return CustomEvent("GameOver_V1", {{"song", levelName},
                                       {"stars", std::int32_t{StarsFor(gameProgress)}},
                                       {"remaining_lives", std::int32_t{remainingLives}},
                                       {"used_revive", std::string(usedRevive ? "Yes" : "No")}});
}

}  // namespace Talmer::Services
