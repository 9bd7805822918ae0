// The registered services, in declaration order. Order, platform, package, object name, the
// start-up mark and the configuration asset of each are its registration record.
#include "services/ads/IronSourceServices.h"
#include "services/analytics/PlainServices.h"
#include "services/appsflyer/AppsflyerServices.h"
#include "services/core/Bootstrap.h"
#include "services/core/ConfigurationService.h"
#include "services/core/Development.h"
#include "services/core/DoOnMainThread.h"
#include "services/firebase/FirebaseServices.h"

namespace Lumetra::Quillon::Core {

// Makes these classes known to the engine's component system. That is separate from the service
// table below: a new component service needs its registration as well as an entry in the table.
ENGINE_REGISTER_COMPONENT(IronsourceBanner)
ENGINE_REGISTER_COMPONENT(IronSourceInterstitial)
ENGINE_REGISTER_COMPONENT(IronSourceRewardedVideo)
ENGINE_REGISTER_COMPONENT(IronSourceService)
ENGINE_REGISTER_COMPONENT(FirebaseAnalyticsService)
ENGINE_REGISTER_COMPONENT(FirebaseMessagingService)
ENGINE_REGISTER_COMPONENT(FirebaseRemoteConfigService)
ENGINE_REGISTER_COMPONENT(GoogleServiceChecker)
ENGINE_REGISTER_COMPONENT(AppsflyerAndroidService)
ENGINE_REGISTER_COMPONENT(AppsflyerWindowsService)
ENGINE_REGISTER_COMPONENT(AppsflyerMacService)
ENGINE_REGISTER_COMPONENT(AppsflyerIosService)
ENGINE_REGISTER_COMPONENT(TrackCallback)

namespace {

// Builds the record of a service that lives as an engine component. The class T survives in the
// untyped record in two forms: `componentType`, and the test in `isInstance`.
template <class T>
ServiceType Component(const char* name, InjectServiceAttribute inject, bool startupMark) {
    ServiceType t;
    t.name = name;
    t.inject = std::move(inject);
    t.startupMark = startupMark;
    t.isComponent = true;
    t.componentType = &T::StaticType();
    // The cast also accepts classes derived from T. A null component gives false, and the second
    // argument is ignored because a component service is recognised by its component alone.
    t.isInstance = [](engine::Component* c, ServiceObject*) { return c && dynamic_cast<T*>(c) != nullptr; };
    return t;
}

// Builds the record of a service that is an ordinary object. It sets no `componentType` and leaves
// `startupMark` at its default.
template <class T>
ServiceType Plain(const char* name, InjectServiceAttribute inject) {
    ServiceType t;
    t.name = name;
    t.inject = std::move(inject);
    t.isComponent = false;
    // Each call makes a new object and hands its ownership to the caller, so keeping a single
    // instance is the caller's task.
    t.createPlain = [] { return std::make_unique<T>(); };
    // The mirror of the test in Component: here the component argument is the one ignored.
    t.isInstance = [](engine::Component*, ServiceObject* o) { return o && dynamic_cast<T*>(o) != nullptr; };
    return t;
}

}  // namespace

const std::vector<ServiceType>& RegisteredServiceTypes() {
    // Built once, on the first call; later calls return the same vector, so references into it
    // stay valid while the program runs. The braces fill InjectServiceAttribute by position, so
    // reordering its members means changing the entries here, and empty braces take its defaults.
    // The four Appsflyer platform entries differ in class, name and second value (11, 7, 0, 8).
    static const std::vector<ServiceType> types = {
        Component<IronsourceBanner>("IronsourceBanner", {}, false),
        Component<IronSourceInterstitial>("IronSourceInterstitial", {}, false),
        Component<IronSourceRewardedVideo>("IronSourceRewardedVideo", {}, false),
        Component<IronSourceService>("IronSourceService", {0, -1, true, "LumIronSource", ""}, true),
        Component<FirebaseAnalyticsService>("FirebaseAnalyticsService", {0, -1, true, "LumFirebase", ""},
                                            true),
        Component<FirebaseMessagingService>("FirebaseMessagingService", {0, -1, true, "LumFirebase", ""},
                                            true),
        Component<FirebaseRemoteConfigService>("FirebaseRemoteConfigService",
                                               {0, -1, true, "LumFirebase", ""}, true),
        Component<GoogleServiceChecker>("GoogleServiceChecker", {0, -1, true, "LumFirebase", ""}, true),
        Component<DoOnMainThread>("DoOnMainThread", {-10000, -1, true, "", ""}, false),
        Plain<ConfigurationService>("ConfigurationService", {}),
        Plain<EngagmentAnalytics>("EngagmentAnalytics", {}),
        Plain<AdsContext>("AdsContext", {}),
        Component<AppsflyerAndroidService>("AppsflyerAndroidService", {0, 11, true, "LumAppsflyers", ""},
                                           true),
        Component<AppsflyerWindowsService>("AppsflyerWindowsService", {0, 7, true, "LumAppsflyers", ""},
                                           true),
        Component<AppsflyerMacService>("AppsflyerMacService", {0, 0, true, "LumAppsflyers", ""}, true),
        Component<AppsflyerIosService>("AppsflyerIosService", {0, 8, true, "LumAppsflyers", ""}, true),
        Component<TrackCallback>("TrackCallback", {0, -1, true, "", "AppsFlyerTrackerCallbacks"}, false),
    };
    return types;
}

}  // namespace Lumetra::Quillon::Core
