#pragma once
// Analytics, messaging, remote configuration and their shared dependency check.
#include "services/firebase/FirebaseAnalyticsService.h"
#include "services/firebase/FirebaseMessagingService.h"
#include "services/firebase/FirebaseRemoteConfigService.h"
#include "services/firebase/FirebaseService.h"
#include "services/firebase/GoogleServiceChecker.h"
