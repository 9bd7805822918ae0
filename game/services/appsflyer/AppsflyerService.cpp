/*
 * Starts the attribution tracker for the platform and forwards named events to it. Startup
 * resolves the keys, hands them to the subclass's InitPlatform and then logs the session event,
 * which needs the tracker that InitPlatform obtains from EnsureTracker. Later LogEvent calls reuse
 * that tracker, while print-only services write to the development log instead. Without a tracker,
 * a service that doesn't print drops its events.
 */
#include <sstream>

#include "attribution/AttributionCallbacks.h"
#include "attribution/Tracker.h"
#include "engine/core/Platform.h"
#include "engine/core/Settings.h"
#include "services/appsflyer/AppsflyerServices.h"
#include "services/core/Bootstrap.h"
#include "services/core/ConfigurationService.h"
#include "services/core/Development.h"

namespace Lumetra::Quillon::Core {

namespace {

std::string TextOf(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // Null becomes empty text here, but LogEvent filters such values out before it calls.
            if constexpr (std::is_same_v<V, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<V, std::string>)
                return v;
            else {
                std::ostringstream s;
                // The stream writes no trailing zeros, so a double 0.5 becomes "0.5".
                s << v;
                return s.str();
            }
        },
        value);
}

}  // namespace

AppsflyerService::AppsflyerService() = default;
// Defined here because the header only forward-declares Tracker, and the unique_ptr needs the
// complete type to delete it.
AppsflyerService::~AppsflyerService() = default;

sdk::attribution::Tracker& AppsflyerService::EnsureTracker() {
    if (!tracker_)
        tracker_ = std::make_unique<sdk::attribution::Tracker>(engine::Platform::PersistentDataPath());
    return *tracker_;
}

void AppsflyerService::Startup() {
    started = true;
    auto* config = Bootstrap::GetService<ConfigurationService>();
    // With no configuration service, or an asset that fails to load, start-up still goes on with
    // default settings, whose keys are empty unless the engine settings supply them.
    auto c = config ? config->GetConfiguration<AppsflyerService, AppsflyerConfiguration>() : std::nullopt;
    AppsflyerConfiguration settings = c.value_or(AppsflyerConfiguration{});
    settings.devKey = engine::Settings::GetString(kDevKeySetting, settings.devKey);
    settings.appId = engine::Settings::GetString(kAppIdSetting, settings.appId);
    InitPlatform(settings.devKey, settings.appId);
    LogEvent("af_open_session");
}

void AppsflyerAndroidService::InitPlatform(const std::string& devKey, const std::string&) {
    auto& tracker = EnsureTracker();
    tracker.SetDevKey(devKey);
    initialised = tracker.Init(devKey, kCallbackObjectName);
}

void AppsflyerIosService::InitPlatform(const std::string& devKey, const std::string& appId) {
    auto& tracker = EnsureTracker();
    tracker.SetDevKey(devKey);
    tracker.SetAppId(appId);
    tracker.GetConversionData(kCallbackObjectName);
    initialised = tracker.TrackAppLaunch();
}

void AppsflyerService::LogEvent(const std::string& eventName) {
    if (PrintsOnly()) {
        Development::Log("[Editor] LogEvent " + eventName, LogType::Log);
        return;
    }
    if (tracker_) tracker_->SendEvent(eventName, {{"af_count", "1"}});
}

void AppsflyerService::LogEvent(const std::string& eventName, const AnalyticsParams& param) {
    sdk::attribution::EventValues values;
    // Values are converted before the print-only branch, so the printed line shows the same text
    // that a device would send.
    for (const auto& [key, value] : param)
        if (!std::holds_alternative<std::monostate>(value)) values.emplace_back(key, TextOf(value));
    if (PrintsOnly()) {
        Development::Log("[Editor] LogEvent " + eventName, LogType::Log);
        std::string line = "[Editor] LogEvent params: ";
        for (const auto& [key, text] : values) line += key + "=" + text + ", ";
        Development::Log(line, LogType::Log);
        return;
    }
    if (tracker_) tracker_->SendEvent(eventName, values);
}

// The check keeps an object that already carries the receiver from getting a second one.
void TrackCallback::Awake() {
    if (!gameObject()->GetComponent<sdk::attribution::AttributionCallbacks>())
        gameObject()->AddComponent<sdk::attribution::AttributionCallbacks>();
}

}  // namespace Lumetra::Quillon::Core
