/*
 * Records launches and in-app events as JSON lines and answers requests for conversion data from
 * what it knows locally. Init and TrackAppLaunch both go through Start, which needs a developer
 * key, settles whether this is the first launch and writes the launch line. A request made before
 * that is held and answered by TrackAppLaunch. Set the app ID before starting if the launch line
 * is to carry it.
 */
#include "attribution/Tracker.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "attribution/AttributionCallbacks.h"
#include "engine/core/Log.h"
#include "engine/core/UtcTime.h"

namespace sdk::attribution {

namespace {

using Json = nlohmann::ordered_json;

// Invalid UTF-8 is replaced, where the library's default would throw.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string AttributionFilePath(const std::string& dataFolder) {
    return dataFolder + "/attribution-events.jsonl";
}

Tracker::Tracker(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

void Tracker::SetDevKey(std::string devKey) { devKey_ = std::move(devKey); }
void Tracker::SetAppId(std::string appId) { appId_ = std::move(appId); }

bool Tracker::Init(std::string devKey, std::string callbackObjectName) {
    devKey_ = std::move(devKey);
    if (!Start()) return false;
    GetConversionData(callbackObjectName);
    return true;
}

bool Tracker::TrackAppLaunch() {
    if (!Start()) return false;
    // The name is cleared as it is taken, so a second call does not deliver again.
    if (!pendingCallbackObject_.empty()) GetConversionData(std::exchange(pendingCallbackObject_, {}));
    return true;
}

bool Tracker::Start() {
    // Later calls change nothing, so one tracker writes at most one launch line.
    if (started_) return true;
    if (devKey_.empty()) {
        engine::log::Warning("[Attribution] no developer key; tracking stays off");
        return false;
    }
    // The install is first seen when its marker is missing.
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dataFolder_, ec);
    const fs::path marker = fs::path(dataFolder_) / "attribution-install";
    firstLaunch_ = !fs::exists(marker, ec);
    // Writing the marker makes the next start an "open": the first run logs "install", the second
    // finds the file.
    if (firstLaunch_) std::ofstream(marker, std::ios::binary) << engine::UtcNowIso8601() << '\n';
    started_ = true;
    Json line = Json::object();
    line["seq"] = ++seq_;
    line["time"] = engine::UtcNowIso8601();
    line["launch"] = firstLaunch_ ? "install" : "open";
    if (!appId_.empty()) line["app_id"] = appId_;
    Append(Dump(line));
    return true;
}

void Tracker::GetConversionData(const std::string& callbackObjectName) {
    if (!started_) {
        // One name is held, so a later request before the start replaces an earlier one.
        pendingCallbackObject_ = callbackObjectName;  // answered once tracking starts
        return;
    }
    Json data = Json::object();
    data["af_status"] = "Organic";
    data["is_first_launch"] = firstLaunch_;
    engine::GameObject* go = engine::World::Find(callbackObjectName);
    auto* receiver = go ? go->GetComponent<AttributionCallbacks>() : nullptr;
    if (!receiver) {
        engine::log::Warning("[Attribution] no conversion-data receiver on \"" + callbackObjectName + "\"");
        return;
    }
    receiver->OnConversionDataSuccess(Dump(data));
}

bool Tracker::SendEvent(const std::string& name, const EventValues& values) {
    if (!started_) return false;
    Json v = Json::object();
    // A repeated key keeps its last value: a=1 followed by a=2 is stored as a=2.
    for (const auto& [key, value] : values) v[key] = value;
    Json line = Json::object();
    line["seq"] = ++seq_;
    line["time"] = engine::UtcNowIso8601();
    line["event"] = name;
    line["values"] = std::move(v);
    if (!appId_.empty()) line["app_id"] = appId_;
    return Append(Dump(line));
}

bool Tracker::Append(const std::string& line) {
    std::ofstream out(AttributionFilePath(dataFolder_), std::ios::app | std::ios::binary);
    out << line << '\n';
    out.flush();
    // A failed open also leaves the stream in a failed state, so this one test covers opening,
    // writing and flushing.
    if (!out) {
        engine::log::Error("[Attribution] cannot write " + AttributionFilePath(dataFolder_));
        return false;
    }
    return true;
}

}  // namespace sdk::attribution
