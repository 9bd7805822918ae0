/*
 * Turns events and user properties into numbered, time-stamped JSON lines and appends them to the
 * events file, opened on the first write. Both logging paths build a JSON object and end in
 * Append, which stores and flushes the line before handing it to the collector, if there is one.
 * They share one sequence counter and the map of user properties.
 */
#include "analytics/Analytics.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "analytics/Collector.h"
#include "engine/core/UtcTime.h"

namespace sdk::analytics {

namespace {

using Json = nlohmann::ordered_json;

void RequireValidName(const std::string& kind, const std::string& name) {
    if (!IsValidName(name)) throw std::invalid_argument("invalid " + kind + " name \"" + name + "\"");
}

// Texts come from content and from the player: invalid UTF-8 is replaced, never thrown on.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string EventsFilePath(const std::string& dataFolder, const std::string& fileName) {
    return dataFolder + "/" + fileName;
}

Analytics::Analytics(AnalyticsOptions options)
    : file_(EventsFilePath(options.dataFolder, options.fileName)), maxFileBytes_(options.maxFileBytes) {
    if (!options.collectorUrl.empty() && Collector::IsValidUrl(options.collectorUrl)) {
        CollectorOptions c;
        c.url = options.collectorUrl;
        c.unsentFile = file_ + kUnsentSuffix;
        collector_ = std::make_unique<Collector>(std::move(c));
    }
}

Analytics::~Analytics() = default;

void Analytics::SetAnalyticsCollectionEnabled(bool enabled) { enabled_ = enabled; }

void Analytics::LogEvent(const std::string& name) { LogEvent(name, {}); }

void Analytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    if (!enabled_) return;
    // Names are checked before a sequence number is taken, so a refused event throws without using
    // one up.
    RequireValidName("event", name);
    Json params = Json::object();
    for (const auto& p : parameters) {
        RequireValidName("parameter", p.name);
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    Json line = Json::object();
    line["seq"] = ++seq_;
    line["time"] = engine::UtcNowIso8601();
    line["event"] = name;
    line["params"] = std::move(params);
    if (!userProperties_.empty()) line["user"] = userProperties_;
    Append(Dump(line));
}

void Analytics::SetUserProperty(const std::string& name, const std::string& value) {
    RequireValidName("user property", name);
    // Kept even while collection is off, so events logged after it is enabled carry the property.
    userProperties_[name] = value;
    if (!enabled_) return;
    Json line = Json::object();
    line["seq"] = ++seq_;
    line["time"] = engine::UtcNowIso8601();
    line["user_property"] = name;
    line["value"] = value;
    Append(Dump(line));
}

void Analytics::Append(const std::string& line) {
    if (!out_.is_open()) {
        std::error_code ec;
        // On error file_size returns the largest possible value, which would pass the size test,
        // so ec is checked after it. A missing file is therefore not renamed. The size is looked
        // at just before opening, not on each event.
        if (std::filesystem::file_size(file_, ec) > maxFileBytes_ && !ec)
            std::filesystem::rename(file_, file_ + ".1", ec);  // on failure the file just grows on
        out_.open(file_, std::ios::app | std::ios::binary);
        if (!out_.is_open()) throw std::runtime_error("cannot open " + file_);
    }
    out_ << line << '\n';
    out_.flush();
    if (!out_) {
        out_.close();  // reopened on the next event
        throw std::runtime_error("cannot write " + file_);
    }
    // Reached only after a successful flush, so a line that threw above is never forwarded.
    if (collector_) collector_->Enqueue(line);
}

}  // namespace sdk::analytics
