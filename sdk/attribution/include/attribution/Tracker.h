// The attribution package's client. Once started it records the app's launches and in-app events
// as JSON lines in "attribution-events.jsonl" in the data folder, e.g.
//   {"seq":1,"time":"2026-12-22T19:40:01.250Z","event":"af_open_session","values":{"af_count":"1"},"app_id":"..."}
// The developer key is held in memory only: it is never written or logged.
// Conversion data (organic install; first launch or not) goes to the AttributionCallbacks
// component of the object named at initialisation. Use from the main loop.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sdk::attribution {

using EventValues = std::vector<std::pair<std::string, std::string>>;

// `dataFolder` + "/attribution-events.jsonl".
std::string AttributionFilePath(const std::string& dataFolder);

class Tracker {
public:
    explicit Tracker(std::string dataFolder);

    void SetDevKey(std::string devKey);
    void SetAppId(std::string appId);
    // Starts tracking with `devKey` and delivers conversion data to `callbackObjectName`.
    // False (and nothing is tracked) without a developer key.
    bool Init(std::string devKey, std::string callbackObjectName);
    // Delivers conversion data to `callbackObjectName` once tracking has started.
    void GetConversionData(const std::string& callbackObjectName);
    // Starts tracking with the key and app ID set before; records the launch. False without a key.
    bool TrackAppLaunch();

    bool IsStarted() const { return started_; }
    bool IsFirstLaunch() const { return firstLaunch_; }

    // A rich in-app event. Dropped until tracking has started. False when it could not be stored.
    bool SendEvent(const std::string& name, const EventValues& values);

private:
    bool Start();
    bool Append(const std::string& line);

    std::string dataFolder_;
    std::string devKey_;
    std::string appId_;
    std::string pendingCallbackObject_;
    std::int64_t seq_ = 0;
    bool started_ = false;
    bool firstLaunch_ = false;
};

}  // namespace sdk::attribution
