// The analytics package's client: logs named events with parameters and user properties.
// Each event is one JSON line appended to "analytics-events.jsonl" in the data folder, e.g.
//   {"seq":3,"time":"2026-12-22T19:40:01.250Z","event":"song_start","params":{"song_id":"a"},"user":{"lum_open_session":"2"}}
// and, when a collector address is given, also forwarded to it. Nothing is recorded until
// collection is enabled. Use from one thread (the main loop).
#pragma once
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analytics/Parameter.h"

namespace sdk::analytics {

class Collector;

inline constexpr const char* kEventsFileName = "analytics-events.jsonl";
// Beside the events file: lines the collector could not send before the last exit, sent first at
// the next start.
inline constexpr const char* kUnsentSuffix = ".unsent";

struct AnalyticsOptions {
    std::string dataFolder;                  // where the events file lives
    std::string fileName = kEventsFileName;  // a plain file name inside dataFolder
    std::string collectorUrl;                // empty: no collector
    // A file that has grown beyond this when the client opens it is moved to `<file>.1` (replacing
    // the one before), so the data folder holds at most about twice this much.
    std::uintmax_t maxFileBytes = 8u << 20;
};

// `dataFolder` + "/" + `fileName`.
std::string EventsFilePath(const std::string& dataFolder, const std::string& fileName = kEventsFileName);

class Analytics {
public:
    explicit Analytics(AnalyticsOptions options);
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    void SetAnalyticsCollectionEnabled(bool enabled);
    bool CollectionEnabled() const { return enabled_; }

    // Throw std::invalid_argument for a name that IsValidName refuses, std::runtime_error when the
    // event cannot be stored. Dropped silently while collection is off.
    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);
    // Attached to every later event; also recorded as a line of its own.
    void SetUserProperty(const std::string& name, const std::string& value);

    const std::string& EventsFile() const { return file_; }
    // The collector, when one is configured and its address is valid.
    const Collector* ActiveCollector() const { return collector_.get(); }

private:
    void Append(const std::string& line);

    std::string file_;
    std::uintmax_t maxFileBytes_;
    std::ofstream out_;
    std::unique_ptr<Collector> collector_;
    std::map<std::string, std::string> userProperties_;
    std::int64_t seq_ = 0;
    bool enabled_ = false;
};

}  // namespace sdk::analytics
