#pragma once
// The ad-mediation services: banner, interstitial and rewarded-video units and the package's
// start-up service that reads the "ironsource" configuration.
#include "services/ads/IronSourceInterstitial.h"
#include "services/ads/IronSourceRewardedVideo.h"
#include "services/ads/IronSourceService.h"
#include "services/ads/IronsourceBanner.h"
