#pragma once
// Owns the engagement context and turns it into an event: the fields an event call filled, in
// the call's order, sent to the first analytics service.
#include <initializer_list>
#include <span>
#include <string>

#include "services/ServiceInterfaces.h"
#include "services/analytics/EngagementContext.h"
#include "services/core/ServiceTypes.h"

namespace Lumetra::Quillon::Core {

class EngagmentAnalytics : public ServiceObject, public IEngagementAnalytics {
public:
    EngagementContext& Context() override { return context_; }

    // The parameter map of `fields`, in that order; integers stay 32-bit integers.
    AnalyticsParams BuildParams(std::span<const EngagementField> fields) const;
    // Sends `eventName` with those parameters to the first IAnalytics service; nothing without one.
    void LogEvent(const std::string& eventName, std::span<const EngagementField> fields) const;
    void LogEvent(const std::string& eventName, std::initializer_list<EngagementField> fields) const {
        LogEvent(eventName, std::span<const EngagementField>(fields.begin(), fields.size()));
    }

private:
    EngagementContext context_;
};

}  // namespace Lumetra::Quillon::Core
