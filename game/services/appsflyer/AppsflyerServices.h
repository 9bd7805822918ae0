#pragma once
// Attribution services, one per platform, and the receiver of the package's callbacks.
// The developer key and app ID come from the "appsflyer" asset; the settings "AppsflyerDevKey"
// and "AppsflyerAppId", when set, take their place, so no key has to ship with the game.
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "services/ServiceInterfaces.h"
#include "services/core/ServiceTypes.h"

namespace sdk::attribution {
class Tracker;
}

namespace Lumetra::Quillon::Core {

struct AppsflyerConfiguration {
    std::string devKey;
    std::string appId;
    bool isDebug = false;
    static void DeclareFields(engine::FieldList<AppsflyerConfiguration>& f) {
        f.Add("devKey", &AppsflyerConfiguration::devKey)
            .Add("appId", &AppsflyerConfiguration::appId)
            .Add("isDebug", &AppsflyerConfiguration::isDebug);
    }
};

class AppsflyerService : public engine::Component,
                         public IAppsflyerService,
                         public IAnalytics,
                         public IStartup {
public:
    static constexpr const char* ConfigurationName = "appsflyer";
    using ConfigurationType = AppsflyerConfiguration;
    static constexpr const char* kDevKeySetting = "AppsflyerDevKey";
    static constexpr const char* kAppIdSetting = "AppsflyerAppId";
    static constexpr const char* kCallbackObjectName = "AppsFlyerTrackerCallbacks";

    AppsflyerService();
    ~AppsflyerService() override;

    // Loads the configuration, initialises the platform's tracking and logs "af_open_session".
    void Startup() override;

    // A rich event with "af_count" = "1".
    void LogEvent(const std::string& eventName) override;
    // A rich event with the text forms of the values that are present.
    void LogEvent(const std::string& eventName, const AnalyticsParams& param) override;

    bool IsInitialised() const { return initialised; }
    sdk::attribution::Tracker* Tracker() const { return tracker_.get(); }

    bool started = false;

protected:
    // Device platforms start the attribution package; development hosts only print.
    virtual void InitPlatform(const std::string& devKey, const std::string& appId) = 0;
    virtual bool PrintsOnly() const { return false; }
    sdk::attribution::Tracker& EnsureTracker();

    bool initialised = false;

private:
    std::unique_ptr<sdk::attribution::Tracker> tracker_;
};

class AppsflyerAndroidService : public AppsflyerService {
    ENGINE_COMPONENT(AppsflyerAndroidService)
protected:
    void InitPlatform(const std::string& devKey, const std::string& appId) override;
};
class AppsflyerIosService : public AppsflyerService {
    ENGINE_COMPONENT(AppsflyerIosService)
protected:
    void InitPlatform(const std::string& devKey, const std::string& appId) override;
};
class AppsflyerWindowsService : public AppsflyerService {
    ENGINE_COMPONENT(AppsflyerWindowsService)
protected:
    void InitPlatform(const std::string&, const std::string&) override {}
    bool PrintsOnly() const override { return true; }
};
class AppsflyerMacService : public AppsflyerService {
    ENGINE_COMPONENT(AppsflyerMacService)
protected:
    void InitPlatform(const std::string&, const std::string&) override {}
    bool PrintsOnly() const override { return true; }
};

// Carries the attribution package's callback component on the object "AppsFlyerTrackerCallbacks".
class TrackCallback : public engine::Component {
    ENGINE_COMPONENT(TrackCallback)
public:
    // Added at creation rather than at the first frame, so conversion data delivered during the
    // services' start-up already finds its receiver.
    void Awake() override;
};

}  // namespace Lumetra::Quillon::Core
