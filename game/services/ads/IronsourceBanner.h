#pragma once
// The banner unit over the ad package: forwards load, hide and show, and writes a development log
// line for each of the package's banner events.
#include <vector>

#include "engine/core/World.h"
#include "services/ServiceInterfaces.h"

namespace Lumetra::Quillon::Core {

class IronsourceBanner : public engine::Component, public IBannerAds {
    ENGINE_COMPONENT(IronsourceBanner)
public:
    void LoadBanner(BannerPosition position) override;
    void HideBanner() override;
    void ShowBanner() override;

    void Start() override;
    void OnDestroy() override;

private:
    std::vector<std::uint64_t> tokens_;
};

}  // namespace Lumetra::Quillon::Core
