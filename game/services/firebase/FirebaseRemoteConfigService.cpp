/*
 * Loads default values, fetches remote ones and serves both through typed getters. Awake creates
 * the package object and gives it the defaults; SetEnable(true) then starts a fetch. The fetch
 * ends on a worker thread, which only logs and queues the outcome, and OnFetchDone activates the
 * values on the main thread before telling the listener. Before Awake and after OnDestroy the
 * package object is null, and the getters return zero, an empty string or false.
 */
#include "services/firebase/FirebaseRemoteConfigService.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "remoteconfig/RemoteConfig.h"
#include "services/core/Development.h"
#include "services/core/DoOnMainThread.h"

namespace Lumetra::Quillon::Core {

namespace rc = sdk::remoteconfig;

namespace {
// "2026-12-24 11:20:05 UTC"
std::string UtcText(std::chrono::system_clock::time_point t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // Fills the local tm, where gmtime would use a buffer shared between threads. The finished
    // text has 23 characters plus the terminator, so it fits in 32.
    gmtime_r(&secs, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}
}  // namespace

FirebaseRemoteConfigService::FirebaseRemoteConfigService() = default;
FirebaseRemoteConfigService::~FirebaseRemoteConfigService() = default;

void FirebaseRemoteConfigService::Awake() {
    rc::RemoteConfigOptions options;
    options.source = engine::Settings::GetString(kSourceSetting);
    options.dataFolder = engine::Platform::PersistentDataPath();
    sdk_ = std::make_unique<rc::RemoteConfig>(std::move(options));
    // A missing resource leaves the package without defaults and logs nothing; a document that
    // does not parse is logged, and no part of it is set.
    if (auto text = engine::Resources::LoadText(kDefaultsResource)) {
        std::map<std::string, std::string> defaults;
        std::string error;
        if (rc::RemoteConfig::ParseDocument(*text, defaults, &error))
            sdk_->SetDefaults(defaults);
        else
            Development::Log(std::string("RemoteConfig defaults ") + kDefaultsResource + ": " + error,
                             LogType::Error);
    }
}

void FirebaseRemoteConfigService::OnDestroy() {
    *alive_ = false;
    sdk_.reset();  // waits for a fetch under way; its main-thread half then finds the service gone
}

void FirebaseRemoteConfigService::SetEnable(bool value) {
    m_enable = value;
    if (!value || !sdk_) return;
    // Set ahead of the fetch so that it is already in effect when the fetch starts. With false,
    // the method only records the flag.
    sdk_->SetDeveloperMode(true);
    FetchRemoteDataData(false);
}

void FirebaseRemoteConfigService::FetchRemoteDataData(bool /*isTest*/) {
    if (!sdk_) return;
    Development::Log("RemoteConfig Fetching data...");
    // A weak reference, so a queued result does not keep the flag alive after the service has been
    // freed.
    std::weak_ptr<bool> alive = alive_;
    sdk_->Fetch(remoteConfigFetchTimeExpire, [this, alive](rc::TaskStatus status) {
        // On the package's worker thread.
        if (status == rc::TaskStatus::Cancelled) Development::Log("RemoteConfig Fetch canceled.");
        if (status == rc::TaskStatus::Faulted) Development::Log("RemoteConfig Fetch encountered an error.");
        // Cancelled and faulted fetches both arrive in OnFetchDone as false; the log lines above
        // are where they differ.
        const bool ok = status == rc::TaskStatus::Completed;
        DoOnMainThread::QueueOnMainThread([this, alive, ok] {
            // Two cases are caught here: the lock fails once the service is freed, and the flag is
            // false when OnDestroy has run but the object still exists. Only after both tests is
            // it valid to use the captured this.
            auto live = alive.lock();
            if (live && *live) OnFetchDone(ok);
        });
    });
    Development::Log("RemoteConfig configured and ready!");
}

void FirebaseRemoteConfigService::OnFetchDone(bool ok) {
    if (!ok) {
        Development::Log("Firebase RemoteConfig Fetch Error");
        if (onRemoteConfigFetchComplete) onRemoteConfigFetchComplete(false);
        return;
    }
    Development::Log(
        "Firebase RemoteConfig Fetch completed successfully!, Developer to do with Firebase Remote Config "
        "Here");
    // The task status only says that the call ran to its end; what became of the data is read from
    // the package's own record.
    const rc::ConfigInfo info = sdk_->Info();
    switch (info.lastFetchStatus) {
        case rc::LastFetchStatus::Pending:
            Development::Log("RemoteConfig Latest Fetch call still pending.");
            break;
        case rc::LastFetchStatus::Failure:
            if (info.lastFetchFailureReason == rc::FetchFailureReason::Throttled)
                Development::Log("RemoteConfig Fetch throttled until " + UtcText(info.throttledEndTime));
            else
                Development::Log("RemoteConfig Fetch failed for unknown reason");
            break;
        case rc::LastFetchStatus::Success:
            // Activated before the listener is called below, so a listener that reads values sees
            // the fetched ones.
            sdk_->Activate();
            Development::Log("RemoteConfig Remote data loaded and ready (last fetch time " +
                             UtcText(info.fetchTime) + ").");
            break;
    }
    if (onRemoteConfigFetchComplete) onRemoteConfigFetchComplete(true);
}

std::int32_t FirebaseRemoteConfigService::GetIntValueRemoteConfig(const std::string& name) const {
    if (!sdk_) return 0;
    const std::int64_t v = sdk_->GetValue(name).LongValue();
    // Clamped because a plain cast would drop the high bits: 3000000000 gives 2147483647 here
    // instead of a negative number. The explicit 64-bit type lets the value and both limits share
    // one clamp.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

float FirebaseRemoteConfigService::GetFloatValueRemoteConfig(const std::string& name) const {
    // Narrowing to float keeps about seven digits, so 16777217 comes back as 16777216.
    return sdk_ ? static_cast<float>(sdk_->GetValue(name).DoubleValue()) : 0.0f;
}

std::string FirebaseRemoteConfigService::GetStringValueRemoteConfig(const std::string& name) const {
    return sdk_ ? sdk_->GetValue(name).StringValue() : std::string();
}

bool FirebaseRemoteConfigService::GetBoolValueRemoteConfig(const std::string& name) const {
    return sdk_ && sdk_->GetValue(name).BooleanValue();
}

void FirebaseRemoteConfigService::DisplayAllKeys() const {
    Development::Log("RemoteConfig Current Keys:");
    if (!sdk_) return;
    for (const auto& key : sdk_->GetKeys()) Development::Log("Firebase Remotes Key:" + key);
}

}  // namespace Lumetra::Quillon::Core
