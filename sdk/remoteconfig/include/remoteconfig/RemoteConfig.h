// The remote-configuration package's client. The app sets defaults; a fetch reads a JSON object
// of key → value (text, number or true/false) from a file or an http(s) address on a worker
// thread; Activate makes the fetched values the ones the getters read. Activated values are kept
// in "remote-config.json" in the data folder and are active again at the next start.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "remoteconfig/ConfigValue.h"

namespace sdk::remoteconfig {

inline constexpr const char* kActiveFileName = "remote-config.json";

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };
// How a fetch task ended.
enum class TaskStatus { Completed, Faulted, Cancelled };

struct ConfigInfo {
    std::chrono::system_clock::time_point fetchTime;  // of the last successful fetch
    LastFetchStatus lastFetchStatus = LastFetchStatus::Success;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    std::chrono::system_clock::time_point throttledEndTime;
    std::string lastError;  // why the last fetch failed
};

struct RemoteConfigOptions {
    std::string source;      // a file path, or an http:// or https:// address; empty: fetch fails
    std::string dataFolder;  // where activated values are kept; empty: not kept
    std::uint64_t maxBytes = 1u << 20;
    long timeoutSeconds = 10;
};

class RemoteConfig {
public:
    using FetchDone = std::function<void(TaskStatus)>;

    explicit RemoteConfig(RemoteConfigOptions options);
    ~RemoteConfig();  // waits for a fetch under way
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    void SetDefaults(const std::map<std::string, std::string>& defaults);
    // Defaults from a JSON object file, as a fetch reads; false (and `error`) when unreadable.
    bool SetDefaultsFromFile(const std::string& path, std::string* error = nullptr);

    // Developer mode fetches every time, whatever the cache expiry.
    void SetDeveloperMode(bool on);

    // Fetches on a worker thread and calls `done` there. Values fetched less than
    // `cacheExpirationHours` ago are reused without reading the source (unless in developer mode).
    // A fetch started while one runs waits for it first.
    void Fetch(double cacheExpirationHours, FetchDone done);
    // Makes the last fetched values active; false when there was nothing new to activate.
    bool Activate();

    ConfigValue GetValue(const std::string& key) const;
    // Active and default keys, sorted.
    std::vector<std::string> GetKeys() const;
    ConfigInfo Info() const;

    // The parse of a fetched document (a JSON object); false and `error` when it is not one.
    static bool ParseDocument(const std::string& text, std::map<std::string, std::string>& out,
                              std::string* error);

private:
    bool ReadSource(std::string& text, std::string& error) const;
    void KeepActive();
    void LoadActive();

    RemoteConfigOptions options_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> active_;
    std::map<std::string, std::string> fetched_;
    bool hasFetched_ = false;
    bool developerMode_ = false;
    ConfigInfo info_;
    std::thread worker_;
};

}  // namespace sdk::remoteconfig
