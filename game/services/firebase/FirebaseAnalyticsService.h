#pragma once
// The analytics service behind IAnalytics: makes names safe, converts parameters and hands them
// to the analytics package (events as JSON lines in the data folder, forwarded to a collector
// when the setting "AnalyticsCollectorUrl" holds an http(s) address). Off until the dependency
// check succeeds; switching on counts the app open in the setting "lum_open_session".
#include <memory>
#include <string>

#include "services/ServiceInterfaces.h"
#include "services/core/ServiceTypes.h"
#include "services/firebase/FirebaseService.h"

namespace sdk::analytics {
class Analytics;
}

namespace Lumetra::Quillon::Core {

class FirebaseAnalyticsService : public FirebaseService,
                                 public IFirebaseAnalytics,
                                 public IAnalytics,
                                 public IStartup {
    ENGINE_COMPONENT(FirebaseAnalyticsService)
public:
    static constexpr const char* kOpenSessionKey = "lum_open_session";
    static constexpr const char* kCollectorUrlSetting = "AnalyticsCollectorUrl";

    FirebaseAnalyticsService();
    ~FirebaseAnalyticsService() override;

    void Startup() override;
    void OnDestroy() override;

    bool Enable() const override { return enabled_; }
    void SetEnable(bool value) override;

    void LogEvent(const std::string& eventName) override;
    void LogEvent(const std::string& eventName, const AnalyticsParams& param) override;

    // Spaces and hyphens become underscores.
    static std::string ValidateFirebaseName(std::string name);

    // The package, once analytics has been switched on; null before.
    sdk::analytics::Analytics* Sdk() const { return sdk_.get(); }

    bool started = false;

private:
    void CountAppOpen();

    std::unique_ptr<sdk::analytics::Analytics> sdk_;
    bool enabled_ = false;
};

}  // namespace Lumetra::Quillon::Core
