/*
 * Sends ad events through the analytics service. Both public loggers go through LogAdEvent and
 * differ in two points: whether the `type` parameter is added, and how severe the log entry is
 * when no analytics service is found.
 */
#include "services/ads/AdAnalytics.h"

#include "services/ServiceInterfaces.h"
#include "services/analytics/PlainServices.h"
#include "services/core/Bootstrap.h"
#include "services/core/Development.h"

namespace Lumetra::Quillon::Core {

namespace {

void LogAdEvent(const std::string& eventName, bool withType, LogType missingProvider) {
    auto* analytics = Bootstrap::GetService<IAnalytics>();
    if (!analytics) {
        Development::Log("Missing an analytics provider", missingProvider);
        return;
    }
    // Stands in when no shared ad context is registered: the event is still sent, with the values
    // of a default-constructed context.
    static const AdsContext kEmpty;
    const AdsContext* context = Bootstrap::GetService<AdsContext>();
    if (!context) context = &kEmpty;
    AnalyticsParams params{{"song_id", context->SongId},
                           {"song_name", context->SongName},
                           {"screen", context->Screen},
                           {"level", context->Level}};
    if (withType) params.emplace_back("type", context->Type);
    analytics->LogEvent(eventName, params);
}

}  // namespace

void LogAdCallbackError(const std::string& message) {
    Development::Log("Ads Analytics error: " + message, LogType::Error);
}

void LogFullAds(const std::string& eventName) { LogAdEvent(eventName, false, LogType::Warning); }
void LogVideoAds(const std::string& eventName) { LogAdEvent(eventName, true, LogType::Error); }

}  // namespace Lumetra::Quillon::Core
