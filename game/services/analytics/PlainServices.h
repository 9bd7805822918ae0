#pragma once
// Services that are plain objects.
#include "services/ServiceInterfaces.h"
#include "services/core/ServiceTypes.h"

namespace Lumetra::Quillon::Core {

class EngagmentAnalytics : public ServiceObject, public IEngagementAnalytics {};
class AdsContext : public ServiceObject {};

}  // namespace Lumetra::Quillon::Core
