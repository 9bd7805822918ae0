#pragma once
// Analytics, messaging, remote configuration and their shared dependency check.
#include "engine/core/World.h"
#include "services/ServiceInterfaces.h"
#include "services/core/ServiceTypes.h"

namespace Lumetra::Quillon::Core {

class FirebaseService : public engine::Component {};

class FirebaseAnalyticsService : public FirebaseService, public IFirebaseAnalytics, public IAnalytics, public IStartup {
    ENGINE_COMPONENT(FirebaseAnalyticsService)
public:
    void Startup() override;
    bool started = false;
};
class FirebaseMessagingService : public FirebaseService, public IFirebaseMessaging {
    ENGINE_COMPONENT(FirebaseMessagingService)
};
class FirebaseRemoteConfigService : public FirebaseService, public IIRemoteRemoteConfig {
    ENGINE_COMPONENT(FirebaseRemoteConfigService)
};
class GoogleServiceChecker : public engine::Component, public IStartup {
    ENGINE_COMPONENT(GoogleServiceChecker)
public:
    void Startup() override;
    bool started = false;
};

}  // namespace Lumetra::Quillon::Core
