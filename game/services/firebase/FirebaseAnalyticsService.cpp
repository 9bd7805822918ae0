/*
 * Turns game events into analytics SDK calls and owns the SDK object that receives them.
 * SetEnable(true) creates that object when there is none and turns collection on; without it, or
 * while disabled, both LogEvent overloads send nothing. Names pass through ValidateFirebaseName
 * first, and standard exceptions from the logging calls end in the development log instead of
 * reaching the caller. Enabling also queues a main-thread task that updates the stored app-open
 * count.
 */
#include "services/firebase/FirebaseAnalyticsService.h"

#include <exception>
#include <string>
#include <vector>

#include "analytics/Analytics.h"
#include "analytics/Collector.h"
#include "engine/core/Platform.h"
#include "engine/core/Settings.h"
#include "services/core/Development.h"
#include "services/core/DoOnMainThread.h"

namespace Lumetra::Quillon::Core {

namespace {

void LogSdkException(const std::exception& e) {
    Development::Log(std::string("Firebase LogEvent Exception:") + e.what(), LogType::Error);
}

// 64-bit integers and floating-point numbers keep their kind; every other value travels as text.
std::optional<sdk::analytics::Parameter> ToParameter(const std::string& key, const AnalyticsValue& value) {
    using sdk::analytics::Parameter;
    return std::visit(
        [&](const auto& v) -> std::optional<Parameter> {
            using V = std::decay_t<decltype(v)>;
            // No parameter is made for null; LogEvent reports the key and leaves it out.
            if constexpr (std::is_same_v<V, std::monostate>)
                return std::nullopt;
            else if constexpr (std::is_same_v<V, std::int64_t>)
                return Parameter::Int(key, v);
            else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>)
                return Parameter::Double(key, v);
            else if constexpr (std::is_same_v<V, std::string>)
                return Parameter::Text(key, v);
            else
                return Parameter::Text(key, std::to_string(v));
        },
        value);
}

}  // namespace

FirebaseAnalyticsService::FirebaseAnalyticsService() = default;
FirebaseAnalyticsService::~FirebaseAnalyticsService() = default;

void FirebaseAnalyticsService::Startup() {
    // Set first, so whatever the base start-up triggers already sees the service as started.
    started = true;
    FirebaseService::Startup();
}

void FirebaseAnalyticsService::OnDestroy() { sdk_.reset(); }

// Replaces spaces and hyphens only: "level-up now" becomes "level_up_now". Other characters and
// the length stay as they are.
std::string FirebaseAnalyticsService::ValidateFirebaseName(std::string name) {
    for (char& c : name)
        if (c == ' ' || c == '-') c = '_';
    return name;
}

void FirebaseAnalyticsService::SetEnable(bool value) {
    // Without this test, a repeated SetEnable(true) would log the initialise event and count an
    // app open again.
    if (value == enabled_) return;
    enabled_ = value;
    if (!value) {
        if (sdk_) sdk_->SetAnalyticsCollectionEnabled(false);
        return;
    }
    // Disabling keeps the SDK object, so enabling again reuses it and does not reread the options.
    if (!sdk_) {
        sdk::analytics::AnalyticsOptions options;
        options.dataFolder = engine::Platform::PersistentDataPath();
        options.collectorUrl = engine::Settings::GetString(kCollectorUrlSetting);
        // The address itself is not logged: it may carry credentials.
        if (!options.collectorUrl.empty() && !sdk::analytics::Collector::IsValidUrl(options.collectorUrl))
            Development::Log(
                "The analytics collector address is not an http(s) address; events stay on this device",
                LogType::Warning);
        sdk_ = std::make_unique<sdk::analytics::Analytics>(std::move(options));
    }
    sdk_->SetAnalyticsCollectionEnabled(true);
    Development::Log("Enabling FIREBASE ANALYTIC.", LogType::Log);
    // LogEvent sends only when enabled_ is set and the SDK object exists, so this has to come
    // after both steps above.
    LogEvent("fb_analytics_initialize");
    // The task may run after this service is destroyed. The Ref is checked at that time, where a
    // captured `this` could dangle.
    engine::Ref<FirebaseAnalyticsService> self = this;
    DoOnMainThread::QueueOnMainThread([self] {
        if (auto* service = self.Get()) service->CountAppOpen();
    });
}

void FirebaseAnalyticsService::CountAppOpen() {
    // The first open finds no stored value and gives 1; a stored 4 gives 5.
    const int count = engine::Settings::GetInt(kOpenSessionKey, 0) + 1;
    engine::Settings::SetInt(kOpenSessionKey, count);
    engine::Settings::Save();
    // The count is already saved by now, so the open is counted even without an SDK object.
    if (!sdk_) return;
    try {
        sdk_->SetUserProperty(kOpenSessionKey, std::to_string(count));
    } catch (const std::exception& e) {
        LogSdkException(e);
    }
}

void FirebaseAnalyticsService::LogEvent(const std::string& eventName) {
    const std::string name = ValidateFirebaseName(eventName);
    if (!enabled_ || !sdk_) return;
    try {
        sdk_->LogEvent(name);
    } catch (const std::exception& e) {
        LogSdkException(e);
    }
}

void FirebaseAnalyticsService::LogEvent(const std::string& eventName, const AnalyticsParams& param) {
    std::string name = ValidateFirebaseName(eventName);
    if (param.empty()) {
        // The name is validated a second time there, which changes nothing because no space or
        // hyphen is left.
        LogEvent(name);
        return;
    }
    std::vector<sdk::analytics::Parameter> parameters;
    parameters.reserve(param.size());
    for (const auto& [key, value] : param) {
        auto p = ToParameter(ValidateFirebaseName(key), value);
        if (!p) {
            Development::Log("Parameter " + key + " is null", LogType::Error);
            continue;
        }
        parameters.push_back(std::move(*p));
    }
#ifndef NDEBUG
    // Comes before the enabled test, so debug builds show the event even when it is not sent.
    Development::Log("[FirebaseAnalyticsService] LogEvent " + name, LogType::Log);
#endif
    if (!enabled_ || !sdk_) return;
    try {
        // If every value was null, the event still goes out, with an empty parameter list.
        sdk_->LogEvent(name, parameters);
    } catch (const std::exception& e) {
        LogSdkException(e);
    }
}

}  // namespace Lumetra::Quillon::Core
