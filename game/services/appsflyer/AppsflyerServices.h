#pragma once
// Attribution services, one per platform, and the receiver of the package's callbacks.
#include <string>

#include "engine/core/World.h"
#include "services/ServiceInterfaces.h"
#include "services/core/ServiceTypes.h"

namespace Lumetra::Quillon::Core {

struct AppsflyerConfiguration {
    std::string devKey;
    std::string appId;
    bool isDebug = false;
    static void DeclareFields(engine::FieldList<AppsflyerConfiguration>& f) {
        f.Add("devKey", &AppsflyerConfiguration::devKey).Add("appId", &AppsflyerConfiguration::appId).Add("isDebug", &AppsflyerConfiguration::isDebug);
    }
};

class AppsflyerService : public engine::Component, public IAppsflyerService, public IAnalytics, public IStartup {
public:
    static constexpr const char* ConfigurationName = "appsflyer";
    using ConfigurationType = AppsflyerConfiguration;
    void Startup() override;
    bool started = false;
};

class AppsflyerAndroidService : public AppsflyerService {
    ENGINE_COMPONENT(AppsflyerAndroidService)
};
class AppsflyerWindowsService : public AppsflyerService {
    ENGINE_COMPONENT(AppsflyerWindowsService)
};
class AppsflyerMacService : public AppsflyerService {
    ENGINE_COMPONENT(AppsflyerMacService)
};
class AppsflyerIosService : public AppsflyerService {
    ENGINE_COMPONENT(AppsflyerIosService)
};

class TrackCallback : public engine::Component {
    ENGINE_COMPONENT(TrackCallback)
};

}  // namespace Lumetra::Quillon::Core
