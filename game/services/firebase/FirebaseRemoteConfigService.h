#pragma once
// Remote configuration. The game reads no remote value and nothing switches it on yet; only its
// switch exists so far.
#include "services/ServiceInterfaces.h"
#include "services/firebase/FirebaseService.h"

namespace Lumetra::Quillon::Core {

class FirebaseRemoteConfigService : public FirebaseService, public IIRemoteRemoteConfig {
    ENGINE_COMPONENT(FirebaseRemoteConfigService)
public:
    bool Enable() const override { return m_enable; }
    void SetEnable(bool value) override { m_enable = value; }

    bool m_enable = false;
    float remoteConfigFetchTimeExpire = 0;  // hours a fetched value stays valid
};

}  // namespace Lumetra::Quillon::Core
